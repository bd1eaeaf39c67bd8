// The file and folder commands against a scripted service: output names, where outputs go, the
// bodies sent, what each failure does, and the order and counters of a folder run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/codec/base64.hpp"
#include "core/files/input_limits.hpp"
#include "core/files/names.hpp"
#include "service_commands_fixture.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CannedReply;
using test::FakeLoopbackService;
using test::SeenRequest;
using test::slurp;
using test::TempDir;
using test::write_file;

// Base64 of a string's bytes, used to build expected request bodies and canned burn replies.
std::string b64(const std::string& bytes) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Output names keep everything before the last dot and replace the final extension, so
// archive.tar.gz becomes archive.tar.masked.md. Unmasked names drop one trailing lowercase
// ".masked" (x.MASKED.md keeps its). The name comes from the last path component: a trailing slash
// or "." gives the folder's name, and ".." or "/" give an empty one. A byte that is not valid
// UTF-8 is replaced in every derived name.
TEST(FileNames, OutputNamesFollowTheStem) {
    struct Case {
        std::string input, name, masked, unmasked, redacted;
    };
    const std::vector<Case> cases = {
        {"/d/report.pdf", "report.pdf", "report.masked.md", "report.unmasked.md", "report.redacted.pdf"},
        {"/d/archive.tar.gz", "archive.tar.gz", "archive.tar.masked.md", "archive.tar.unmasked.md",
         "archive.tar.redacted.pdf"},
        {"/d/notes.", "notes.", "notes.masked.md", "notes.unmasked.md", "notes.redacted.pdf"},
        {"/d/README", "README", "README.masked.md", "README.unmasked.md", "README.redacted.pdf"},
        {"/d/.env", ".env", ".env.masked.md", ".env.unmasked.md", ".env.redacted.pdf"},
        {"/d/report.masked.md", "report.masked.md", "report.masked.masked.md", "report.unmasked.md",
         "report.masked.redacted.pdf"},
        {"/d/a.masked.masked.md", "a.masked.masked.md", "a.masked.masked.masked.md", "a.masked.unmasked.md",
         "a.masked.masked.redacted.pdf"},
        {"/d/x.MASKED.md", "x.MASKED.md", "x.MASKED.masked.md", "x.MASKED.unmasked.md", "x.MASKED.redacted.pdf"},
        {"/d/.masked", ".masked", ".masked.masked.md", ".unmasked.md", ".masked.redacted.pdf"},
        {"/d/sub/", "sub", "sub.masked.md", "sub.unmasked.md", "sub.redacted.pdf"},
        {"/d/sub/.", "sub", "sub.masked.md", "sub.unmasked.md", "sub.redacted.pdf"},
        {"/d/a/..", "", ".masked.md", ".unmasked.md", ".redacted.pdf"},
        {"/", "", ".masked.md", ".unmasked.md", ".redacted.pdf"},
        {"/d/bad\xff.pdf", "bad\xEF\xBF\xBD.pdf", "bad\xEF\xBF\xBD.masked.md", "bad\xEF\xBF\xBD.unmasked.md",
         "bad\xEF\xBF\xBD.redacted.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(file_name_text(c.input), c.name);
        EXPECT_EQ(masked_name(c.input), c.masked);
        EXPECT_EQ(unmasked_name(c.input), c.unmasked);
        EXPECT_EQ(redacted_name(c.input, false), c.redacted);
    }
    // With the image flag set, the redacted copy is a PNG rather than a PDF.
    EXPECT_EQ(redacted_name("/d/photo.jpg", true), "photo.redacted.png");

    // Later copies carry their number before the suffix, so a restore still drops ".masked".
    EXPECT_EQ(masked_name("/d/report.pdf", 2), "report (2).masked.md");
    EXPECT_EQ(unmasked_name("/d/report (2).masked.md"), "report (2).unmasked.md");
    // A copy number given to unmasked_name goes right after the stem, once ".masked" has been
    // dropped.
    EXPECT_EQ(unmasked_name("/d/report.masked.md", 3), "report (3).unmasked.md");
    EXPECT_EQ(redacted_name("/d/photo.jpg", true, 12), "photo (12).redacted.png");
    EXPECT_EQ(masked_name("/d/README", 2), "README (2).masked.md");
}

// With no folder or an empty one, the output goes beside the input; a relative input with no
// parent gives a bare name. A given folder is created with all its parents. A regular file at the
// path, or along it, gives the OS error text (17 for one that exists, 20 for not a directory).
TEST(FileNames, OutputFolderIsMadeOrTheOutputGoesBesideTheInput) {
    TempDir tmp;
    const fs::path input = tmp / "in/notes.txt";
    EXPECT_EQ(resolve_out(std::nullopt, input, "n.md"), tmp / "in/n.md");
    EXPECT_EQ(resolve_out("", input, "n.md"), tmp / "in/n.md");
    EXPECT_EQ(resolve_out(std::nullopt, "notes.txt", "n.md"), fs::path("n.md"));
    EXPECT_EQ(resolve_out((tmp / "out/x/y").string(), input, "n.md"), tmp / "out/x/y/n.md");
    EXPECT_TRUE(fs::is_directory(tmp / "out/x/y"));
    write_file(tmp / "plain", "x");
    EXPECT_EQ(resolve_out((tmp / "plain").string(), input, "n.md"), fail("File exists (os error 17)"));
    EXPECT_EQ(resolve_out((tmp / "plain/sub").string(), input, "n.md"), fail("Not a directory (os error 20)"));
}

// A file is maskable when it resolves to a regular file whose extension, in any case, is md,
// markdown, txt, csv, tsv, rtf, docx or pdf. A link to such a file counts. Links to folders,
// dangling links, names with no extension, a bare ".md", and a name ending in a dot do not.
TEST(FileNames, MaskableFilesAreRegularWithAKnownExtension) {
    TempDir tmp;
    for (const char* name : {"REPORT.PDF", "notes.Markdown", "a.txt", "b.csv", "c.tsv", "d.rtf", "e.docx", "f.md",
                             "README", ".md", "notes.", "data.json", "scan.png", "odd.\xff"})
        write_file(tmp / name, "x");
    fs::create_directory(tmp / "folder.md");
    fs::create_symlink(tmp / "a.txt", tmp / "link.md");
    fs::create_symlink(tmp / "gone", tmp / "dangling.md");
    fs::create_symlink(tmp / "folder.md", tmp / "dirlink.md");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"REPORT.PDF", true},   {"notes.Markdown", true}, {"a.txt", true},       {"b.csv", true},
        {"c.tsv", true},        {"d.rtf", true},          {"e.docx", true},      {"f.md", true},
        {"link.md", true},      {"README", false},        {".md", false},        {"notes.", false},
        {"data.json", false},   {"scan.png", false},      {"odd.\xff", false},   {"folder.md", false},
        {"dangling.md", false}, {"dirlink.md", false},    {"missing.md", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(is_maskable_file(tmp / name), expected) << name;

    // What a folder run says of each entry it does not mask.
    ASSERT_EQ(::mkfifo((tmp / "pipe.md").c_str(), 0600), 0);
    // Image detection ignores case, as "Scan.JPEG" shows.
    write_file(tmp / "Scan.JPEG", "x");
    const std::vector<std::pair<std::string, std::string>> skipped = {
        {"scan.png", "an image: a folder run reads documents only; drop the image on its own to read it with OCR"},
        {"Scan.JPEG", "an image: a folder run reads documents only; drop the image on its own to read it with OCR"},
        {"data.json", "not a type a folder run reads (md, markdown, txt, csv, tsv, rtf, docx, pdf)"},
        {"README", "not a type a folder run reads (md, markdown, txt, csv, tsv, rtf, docx, pdf)"},
        {"folder.md", "a folder: only the files at the top level are anonymized"},
        {"dirlink.md", "a folder: only the files at the top level are anonymized"},
        {"dangling.md", "a link to nothing"},
        {"pipe.md", "not a regular file: pipes, devices and sockets are not read"},
        {"missing.md", "cannot be read: No such file or directory (os error 2)"},
    };
    // folder_entry gives the reason a folder run reports for an entry; a maskable entry has an
    // empty reason.
    for (const auto& [name, reason] : skipped) {
        const FolderEntry entry = folder_entry(tmp / name);
        EXPECT_FALSE(entry.maskable) << name;
        EXPECT_EQ(entry.skipped, reason) << name;
    }
    EXPECT_TRUE(folder_entry(tmp / "e.docx").maskable);
    EXPECT_EQ(folder_entry(tmp / "e.docx").skipped, "");
}

// Adds a folder for inputs to the service fixture. log() returns an empty string when no log file
// exists, so "nothing logged" is a plain comparison with "".
class FileCommands : public test::ServiceCommands {
protected:
    std::string log() const { return fs::exists(data / "oskra-desktop.log") ? slurp(data / "oskra-desktop.log") : ""; }
    std::string path(const std::string& name) const { return (files / name).string(); }
    // devMode in the settings makes mask_path send includeSpans, as the first test checks.
    void dev_mode() const { write_file(data / "oskra-settings.json", R"({"devMode":true})"); }

    TempDir files;
};

// The masked text holds two tokens and is 31 bytes long, which is what the out_len=31 and
// out_glyphs=2 log fields below report.
constexpr const char* kMasked =
    R"({"text":"⟦PERSON_1⟧ at ⟦PHONE_1⟧","mappingId":"m1","counts":{"person":1,"phone":1}})";

// The body always carries filename and dataBase64. mappingId and policy are sent when given, even
// an empty mappingId, while a null mappingId, forceOcr false and outDir are left out. The keys
// come out sorted, because nlohmann's objects keep their keys in order.
TEST_F(FileCommands, MaskPathSendsTheFileAndWritesItsMarkdown) {
    write_file(files / "notes.txt", "Ana at 612 345 678");
    server.route("/mask-file", {200, kMasked});
    struct Case {
        json args;
        json body;  // what is sent besides the file's name and bytes
        fs::path out;
    };
    const std::vector<Case> cases = {
        {json::object(), json::object(), files / "notes.masked.md"},
        {{{"mappingId", ""}, {"policy", {{"default", "REDACT"}}}, {"forceOcr", false}, {"outDir", ""}},
         {{"mappingId", ""}, {"policy", {{"default", "REDACT"}}}},
         files / "notes.masked.md"},
        {{{"mappingId", nullptr}, {"forceOcr", true}, {"outDir", path("out/x/y")}},
         {{"forceOcr", true}},
         files / "out/x/y/notes.masked.md"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        // Removed first so an output left by the previous case cannot push this one to a numbered
        // name.
        fs::remove(c.out);
        json args = c.args;
        args["path"] = path("notes.txt");
        auto reply = run("mask_path", args);
        ASSERT_TRUE(reply) << reply.error();
        json expected = json::parse(kMasked);
        expected["outPath"] = c.out.string();
        EXPECT_EQ(*reply, expected);
        EXPECT_EQ(slurp(c.out), "⟦PERSON_1⟧ at ⟦PHONE_1⟧");
        json body = c.body;
        body["filename"] = "notes.txt";
        body["dataBase64"] = b64("Ana at 612 345 678");
        EXPECT_EQ(server.last().body, body.dump()) << "sorted keys, nothing that was not asked for";
    }
    dev_mode();
    ASSERT_TRUE(run("mask_path", {{"path", path("notes.txt")}}));
    EXPECT_EQ(json::parse(server.last().body)["includeSpans"], true);

    // out_len counts the bytes of the masked text, 31 here. The line names the file and the
    // mapping but never holds the input's text, as the check for "Ana" shows.
    const std::string line =
        "[oskra-desktop] mask_path file=notes.txt mappingId=Some(\"m1\") out_len=31 out_glyphs=2\n";
    EXPECT_NE(log().find(line), std::string::npos) << log();
    EXPECT_EQ(log().find("Ana"), std::string::npos);
}

// Reading errors (a missing file, a directory) fail before any request is sent. A service error
// returns the reply's error member. An outDir that is a file fails after the request but before
// any write. None of these is logged.
TEST_F(FileCommands, MaskPathFailures) {
    write_file(files / "notes.txt", "Ana");
    write_file(files / "plain", "x");

    EXPECT_EQ(run("mask_path", {{"path", path("missing.txt")}}), fail("No such file or directory (os error 2)"));
    EXPECT_EQ(run("mask_path", {{"path", files.str()}}), fail("Is a directory (os error 21)"));
    EXPECT_EQ(server.requests(), 0);

    server.route("/mask-file", {422, R"({"error":"This PDF is encrypted."})"});
    EXPECT_EQ(run("mask_path", {{"path", path("notes.txt")}}), fail("This PDF is encrypted."));
    server.route("/mask-file", {200, kMasked});
    EXPECT_EQ(run("mask_path", {{"path", path("notes.txt")}, {"outDir", path("plain")}}),
              fail("File exists (os error 17)"));
    EXPECT_FALSE(fs::exists(files / "notes.masked.md"));
    EXPECT_EQ(log(), "") << "failures before the write are not logged";

    // A reply with no text succeeds and returns the reply as it came, but writes no output file;
    // the log shows mappingId=None with zero lengths.
    server.route("/mask-file", {200, R"({"counts":{}})"});
    auto reply = run("mask_path", {{"path", path("notes.txt")}});
    EXPECT_EQ(reply, json::parse(R"({"counts":{}})"));
    EXPECT_FALSE(fs::exists(files / "notes.masked.md"));
    EXPECT_NE(log().find("mask_path file=notes.txt mappingId=None out_len=0 out_glyphs=0\n"), std::string::npos)
        << log();

    // Without a service token the command fails with "sidecar not ready".
    sidecar->set_service_token(std::nullopt);
    EXPECT_EQ(run("mask_path", {{"path", path("notes.txt")}}), fail("sidecar not ready"));
}

// mask_file forwards only filename, dataBase64 and mappingId. policy and forceOcr are dropped, dev
// mode adds no includeSpans, the data is not checked as base64, and nothing is logged.
TEST_F(FileCommands, MaskFileSendsExactlyTheCallersKeys) {
    dev_mode();
    server.route("/mask-file", {200, kMasked});
    EXPECT_EQ(run("mask_file", {{"filename", "a.md"},
                                {"dataBase64", "QQ=="},
                                {"mappingId", "m"},
                                {"policy", {{"a", 1}}},
                                {"forceOcr", true}}),
              json::parse(kMasked));
    EXPECT_EQ(server.last().body, R"({"dataBase64":"QQ==","filename":"a.md","mappingId":"m"})");
    ASSERT_TRUE(run("mask_file", {{"filename", ""}, {"dataBase64", "not base64"}}));
    EXPECT_EQ(server.last().body, R"({"dataBase64":"not base64","filename":""})");
    EXPECT_FALSE(fs::exists(data / "oskra-desktop.log"));
}

// Only a JSON true in "image" gives a PNG copy; a string, false, or a missing member gives a PDF.
// The decoded bytes, NUL included, are written out. dataBase64 is removed from the reply, which
// gains outPath.
TEST_F(FileCommands, BurnPathWritesTheRedactedCopyByItsKind) {
    write_file(files / "photo.jpg", "raw image");
    using namespace std::string_literals;
    const std::string redacted = "\x89PNG redacted\x00\xff"s;  // binary, past its NUL byte
    struct Case {
        std::string image;  // the reply's "image" member, as JSON; empty for none
        std::string out;
    };
    const std::vector<Case> cases = {{"true", "photo.redacted.png"},
                                     {R"("yes")", "photo.redacted.pdf"},
                                     {"", "photo.redacted.pdf"},
                                     {"false", "photo.redacted.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        // Either the text ,"image":<value> to splice into the reply, or nothing.
        const std::string image = c.image.empty() ? "" : R"(,"image":)" + c.image;
        server.route("/burn-file",
                     {200, R"({"dataBase64":")" + b64(redacted) + R"(","redactions":12,"pages":1)" + image + "}"});
        auto reply = run("burn_path", {{"path", path("photo.jpg")}, {"policy", {{"default", "REDACT"}}}});
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(slurp(files / c.out), redacted);
        EXPECT_FALSE(reply->contains("dataBase64"));
        EXPECT_EQ((*reply)["outPath"], path(c.out));
        EXPECT_EQ((*reply)["redactions"], 12);
        EXPECT_EQ((*reply)["pages"], 1);
        fs::remove(files / c.out);
    }
    dev_mode();
    ASSERT_TRUE(run("burn_path", {{"path", path("photo.jpg")}, {"outDir", path("out")}}));
    EXPECT_TRUE(fs::exists(files / "out/photo.redacted.pdf"));
    // With no policy given, the body holds only filename and dataBase64.
    EXPECT_EQ(server.last().body, R"({"dataBase64":")" + b64("raw image") + R"(","filename":"photo.jpg"})");
    // redactions is logged in the Some(Number(12)) form, or as None when the reply has no such
    // member.
    EXPECT_NE(log().find("[oskra-desktop] burn file=photo.jpg redactions=Some(Number(12))\n"), std::string::npos)
        << log();
    server.route("/burn-file", {200, R"({"dataBase64":""})"});
    ASSERT_TRUE(run("burn_path", {{"path", path("photo.jpg")}}));
    EXPECT_NE(log().find("[oskra-desktop] burn file=photo.jpg redactions=None\n"), std::string::npos) << log();
    // The input keeps its own bytes; only the redacted copy is written.
    EXPECT_EQ(slurp(files / "photo.jpg"), "raw image");
}

// A reply without a string dataBase64, or with base64 that does not decode, is a failure carrying
// the decoder's message. No case writes a file or a log line.
TEST_F(FileCommands, BurnPathFailuresWriteNothing) {
    write_file(files / "scan.pdf", "%PDF");
    write_file(files / "plain", "x");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"redactions":1})", "sidecar returned no document"},
        {R"({"dataBase64":42})", "sidecar returned no document"},
        {R"([1])", "sidecar returned no document"},
        {R"({"dataBase64":"QUJD@"})", "Invalid symbol 64, offset 4."},
        {R"({"dataBase64":"QUJDRA"})", "Invalid padding"},
        {R"({"dataBase64":"QU=D"})", "Invalid symbol 61, offset 2."},
    };
    for (const auto& [body, error] : cases) {
        server.route("/burn-file", {200, body});
        EXPECT_EQ(run("burn_path", {{"path", path("scan.pdf")}}), fail(error)) << body;
    }
    server.route("/burn-file", {200, R"({"dataBase64":"QUJD"})"});
    EXPECT_EQ(run("burn_path", {{"path", path("scan.pdf")}, {"outDir", path("plain")}}),
              fail("File exists (os error 17)"));
    EXPECT_EQ(slurp(files / "scan.pdf"), "%PDF");
    EXPECT_EQ(run("burn_path", {{"path", path("none.pdf")}}), fail("No such file or directory (os error 2)"));
    EXPECT_EQ(log(), "");
}

// The file's text and mappingId are sent, with the quote escaped in the JSON body. The returned
// text is written beside the input, and the reply keeps text, unrestored and restored and gains
// outPath; other members such as "other" are dropped.
TEST_F(FileCommands, UnmaskPathRestoresIntoAnUnmaskedCopy) {
    write_file(files / "report.masked.md", "Dear ⟦PERSON_1⟧, call ⟦PHONE_1⟧.");
    server.route("/unmask", {200, R"({"text":"Dear Ana, call 612 345 678.","unrestored":0,"restored":2,"other":1})"});
    auto reply = run("unmask_path", {{"path", path("report.masked.md")}, {"mappingId", "m\"1"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (json{{"text", "Dear Ana, call 612 345 678."},
                            {"unrestored", 0},
                            {"restored", 2},
                            {"outPath", path("report.unmasked.md")}}));
    EXPECT_EQ(slurp(files / "report.unmasked.md"), "Dear Ana, call 612 345 678.");
    EXPECT_EQ(server.last().body, R"({"mappingId":"m\"1","text":"Dear ⟦PERSON_1⟧, call ⟦PHONE_1⟧."})");
    // in_glyphs counts the tokens in the input (2), out_len the bytes of the restored text (27),
    // and out_glyphs the tokens left in it (0).
    EXPECT_NE(
        log().find("[oskra-desktop] unmask_path file=report.masked.md mappingId=\"m\\\"1\" in_glyphs=2 out_len=27 "
                   "out_glyphs=0\n"),
        std::string::npos)
        << log();

    // Left-over tokens are counted for the page; a reply without text writes an empty copy.
    server.route("/unmask", {200, R"({"text":"Dear Ana, call ⟦PHONE_9⟧.","unrestored":1})"});
    reply = run("unmask_path", {{"path", path("report.masked.md")}, {"mappingId", "m"}, {"outDir", path("out")}});
    EXPECT_EQ((*reply)["unrestored"], 1);
    EXPECT_EQ((*reply)["outPath"], path("out/report.unmasked.md"));
    // A negative unrestored is reported as 0, and a missing text as an empty one.
    // report.unmasked.md already exists, so this copy is numbered 2.
    server.route("/unmask", {200, R"({"unrestored":-1})"});
    reply = run("unmask_path", {{"path", path("report.masked.md")}, {"mappingId", "m"}});
    EXPECT_EQ(*reply, (json{{"text", ""}, {"unrestored", 0}, {"outPath", path("report (2).unmasked.md")}}));
    EXPECT_EQ(slurp(files / "report (2).unmasked.md"), "");
    EXPECT_EQ(slurp(files / "report.unmasked.md"), "Dear Ana, call 612 345 678.") << "the first copy stays";
    EXPECT_NE(log().find("in_glyphs=2 out_len=0 out_glyphs=0\n"), std::string::npos);
}

// Invalid UTF-8 in the file, a missing file and a missing mappingId all fail before any request.
// The missing key is reported in the argument-check wording. A file at outDir fails after the
// request, with nothing written and nothing logged.
TEST_F(FileCommands, UnmaskPathFailures) {
    write_file(files / "bad.md", "caf\xe9 \xe2\x9f\xa6");
    write_file(files / "ok.md", "⟦PERSON_1⟧");
    write_file(files / "plain", "x");
    EXPECT_EQ(run("unmask_path", {{"path", path("bad.md")}, {"mappingId", "m"}}),
              fail("stream did not contain valid UTF-8"));
    EXPECT_EQ(run("unmask_path", {{"path", path("none.md")}, {"mappingId", "m"}}),
              fail("No such file or directory (os error 2)"));
    EXPECT_EQ(
        run("unmask_path", {{"path", path("ok.md")}}),
        fail("invalid args `mappingId` for command `unmask_path`: command unmask_path missing required key mappingId"));
    EXPECT_EQ(server.requests(), 0);
    server.route("/unmask", {404, R"({"error":"Unknown mapping."})"});
    EXPECT_EQ(run("unmask_path", {{"path", path("ok.md")}, {"mappingId", "m"}}), fail("Unknown mapping."));
    server.route("/unmask", {200, R"({"text":"Ana"})"});
    EXPECT_EQ(run("unmask_path", {{"path", path("ok.md")}, {"mappingId", "m"}, {"outDir", path("plain")}}),
              fail("File exists (os error 17)"));
    EXPECT_FALSE(fs::exists(files / "ok.unmasked.md"));
    EXPECT_EQ(log(), "");
}

// A service that masks each file into "masked <name>" and names the mapping after the file.
CannedReply mask_by_name(const SeenRequest& request) {
    const std::string name = json::parse(request.body)["filename"];
    return {200, json{{"text", "masked " + name}, {"mappingId", "m-" + name}}.dump()};
}

// Collects one key from each recorded body, in order, with "-" where the key is absent, so a test
// can compare the sequence of mappings sent.
std::vector<std::string> sent(const FakeLoopbackService& server, const char* key) {
    std::vector<std::string> out;
    for (const auto& r : server.seen()) {
        const json body = json::parse(r.body);
        out.push_back(body.contains(key) ? body[key].get<std::string>() : "-");
    }
    return out;
}

// Only top-level regular files with a known extension are masked, in byte order of their names
// (uppercase before lowercase, file10 before file2). Skipped entries appear with their reasons,
// folders with a trailing slash, and the run's own oskra-masked folder is not listed. The first
// request sends no mappingId, each later one sends the previous reply's id, and the reply's
// mappingId is the last one returned.
TEST_F(FileCommands, FolderRunTakesTopLevelDocumentsInByteOrder) {
    for (const char* name : {"report.PDF", "Notes.md", "data.json", "sub/deep.md", "file10.md", "file2.md"})
        write_file(files / name, name);
    server.route("/mask-file", mask_by_name);
    auto reply = run("mask_folder", {{"dir", files.str()}, {"policy", {{"default", "PSEUDO"}}}});
    ASSERT_TRUE(reply) << reply.error();
    // The expected row for a masked file, its output under oskra-masked.
    const auto masked_as = [&](const char* name, const char* out) {
        return json{{"name", name}, {"status", "masked"}, {"outPath", path(std::string("oskra-masked/") + out)}};
    };
    const auto skipped_as = [](const char* name, const char* reason) {
        return json{{"name", name}, {"status", "skipped"}, {"reason", reason}};
    };
    EXPECT_EQ(
        *reply,
        (json{{"masked", 4},
              {"failed", 0},
              {"skipped", 2},
              {"outDir", path("oskra-masked")},
              {"mappingId", "m-report.PDF"},
              {"files",
               {masked_as("Notes.md", "Notes.masked.md"),
                skipped_as("data.json", "not a type a folder run reads (md, markdown, txt, csv, tsv, rtf, docx, pdf)"),
                masked_as("file10.md", "file10.masked.md"), masked_as("file2.md", "file2.masked.md"),
                masked_as("report.PDF", "report.masked.md"),
                skipped_as("sub/", "a folder: only the files at the top level are anonymized")}}}))
        << "every entry but the run's own output folder is accounted for";
    EXPECT_EQ(sent(server, "filename"), (std::vector<std::string>{"Notes.md", "file10.md", "file2.md", "report.PDF"}));
    EXPECT_EQ(sent(server, "mappingId"), (std::vector<std::string>{"-", "m-Notes.md", "m-file10.md", "m-file2.md"}));
    for (const auto& r : server.seen()) {
        EXPECT_EQ(json::parse(r.body)["policy"], (json{{"default", "PSEUDO"}}));
        // No request of the run carries forceOcr.
        EXPECT_FALSE(json::parse(r.body).contains("forceOcr"));
    }
    EXPECT_EQ(slurp(files / "oskra-masked/report.masked.md"), "masked report.PDF");
    EXPECT_EQ(slurp(files / "oskra-masked/Notes.masked.md"), "masked Notes.md");
    EXPECT_FALSE(fs::exists(files / "oskra-masked/deep.masked.md"));

    // A second run does not take the first run's outputs, which lie in a sub-folder, and puts
    // its own beside them.
    const int before = server.requests();
    // An empty outDir means the default oskra-masked folder. The first run's outputs keep their
    // names, and this run's copies are numbered beside them.
    reply = run("mask_folder", {{"dir", files.str()}, {"outDir", ""}});
    EXPECT_EQ((*reply)["masked"], 4);
    EXPECT_EQ((*reply)["files"][0]["outPath"], path("oskra-masked/Notes (2).masked.md"));
    EXPECT_EQ(server.requests() - before, 4);
    EXPECT_EQ(slurp(files / "oskra-masked/Notes.masked.md"), "masked Notes.md");
    EXPECT_EQ(log(), "") << "the folder run writes no log line";
}

// A service error marks only that file as failed, with the reply's error, and the run carries on.
// A folder at d's output name pushes d to "d (2)". The mapping sent stays "session" for a and for
// b, because the failed reply for a brought no id; after that, each reply's id is sent with the
// next file.
TEST_F(FileCommands, FolderRunCountsFailuresAndFollowsTheMappingTheServiceNames) {
    for (const char* name : {"a.md", "b.md", "c.md", "d.md", "e.md"}) write_file(files / name, name);
    fs::create_directories(files / "out/d.masked.md");  // d's first name is taken
    server.route("/mask-file", [](const SeenRequest& r) -> CannedReply {
        const std::string name = json::parse(r.body)["filename"];
        if (name == "a.md") return {500, R"({"error":"boom"})"};
        if (name == "e.md") return {200, R"({"mappingId":"m-e"})"};
        return mask_by_name(r);
    });
    // The session's mapping goes with the first file; each reply's id goes with the next.
    auto reply = run("mask_folder", {{"dir", files.str()}, {"outDir", path("out")}, {"mappingId", "session"}});
    ASSERT_TRUE(reply) << reply.error();
    // skipped is 0 because the only folder in the input folder is the run's own output folder,
    // which is not listed.
    EXPECT_EQ((json{(*reply)["masked"], (*reply)["failed"], (*reply)["skipped"], (*reply)["mappingId"]}),
              (json{4, 1, 0, "m-e"}));
    EXPECT_EQ((*reply)["files"][0], (json{{"name", "a.md"}, {"status", "failed"}, {"reason", "boom"}}));
    EXPECT_EQ((*reply)["files"][3]["outPath"], path("out/d (2).masked.md")) << "the folder at its name is kept";
    EXPECT_EQ(sent(server, "mappingId"),
              (std::vector<std::string>{"session", "session", "m-b.md", "m-c.md", "m-d.md"}));
    EXPECT_EQ(slurp(files / "out/e.masked.md"), "") << "a reply without text writes an empty copy";
    EXPECT_FALSE(fs::exists(files / "out/a.masked.md"));

    // With nothing sent and nothing masked, no mapping is named; each file says why.
    sidecar->set_service_token(std::nullopt);
    // Without a token, each of the five files fails with "sidecar not ready". The first run's out
    // folder is now an ordinary sub-folder and is skipped, and since no reply named a mapping the
    // key is absent.
    reply = run("mask_folder", {{"dir", files.str()}});
    EXPECT_EQ((json{(*reply)["masked"], (*reply)["failed"], (*reply)["skipped"], (*reply)["outDir"]}),
              (json{0, 5, 1, path("oskra-masked")}));
    EXPECT_FALSE(reply->contains("mappingId"));
    EXPECT_EQ((*reply)["files"][4], (json{{"name", "e.md"}, {"status", "failed"}, {"reason", "sidecar not ready"}}));
}

// Edge cases of the folder and output paths.
TEST_F(FileCommands, FolderRunEdges) {
    server.route("/mask-file", mask_by_name);
    // Nothing to mask: the output folder exists afterwards all the same.
    write_file(files / "empty/data.json", "{}");
    // A folder whose only entry is skipped still gets its output folder created.
    auto reply = run("mask_folder", {{"dir", path("empty")}});
    EXPECT_EQ((json{(*reply)["masked"], (*reply)["failed"], (*reply)["skipped"], (*reply)["outDir"]}),
              (json{0, 0, 1, path("empty/oskra-masked")}));
    EXPECT_TRUE(fs::is_directory(files / "empty/oskra-masked"));
    // A folder that does not exist is made by its default output folder and holds nothing.
    EXPECT_EQ(run("mask_folder", {{"dir", path("new")}}), (json{{"masked", 0},
                                                                {"failed", 0},
                                                                {"skipped", 0},
                                                                {"outDir", path("new/oskra-masked")},
                                                                {"files", json::array()}}));
    // Outputs beside the inputs are not masked again in the same run, but are in the next one.
    write_file(files / "here/x.md", "x");
    // The second run counts 2: x.md and the x.masked.md the first run wrote.
    EXPECT_EQ((*run("mask_folder", {{"dir", path("here")}, {"outDir", path("here")}}))["masked"], 1);
    EXPECT_TRUE(fs::exists(files / "here/x.masked.md"));
    EXPECT_EQ((*run("mask_folder", {{"dir", path("here")}, {"outDir", path("here")}}))["masked"], 2);

    write_file(files / "plain", "x");
    // An output path that is a file gives error 17. An input folder that is a regular file gives
    // error 20.
    EXPECT_EQ(run("mask_folder", {{"dir", path("here")}, {"outDir", path("plain")}}),
              fail("File exists (os error 17)"));
    EXPECT_EQ(run("mask_folder", {{"dir", path("plain")}, {"outDir", path("o")}}),
              fail("Not a directory (os error 20)"));
}

// What each file command writes, and the input it reads, for the table tests below.
struct FileCommandCase {
    const char* command;
    const char* input;
    const char* output;  // beside the input
};
// One row per single-file command. Unmasking drops ".masked", and burning a non-image input gives
// ".redacted.pdf".
const std::vector<FileCommandCase> kFileCommands = {
    {"mask_path", "m.md", "m.masked.md"},
    {"unmask_path", "u.masked.md", "u.unmasked.md"},
    {"burn_path", "b.pdf", "b.redacted.pdf"},
};

// Routes all three services to fixed successful replies; burn returns 4096 decoded bytes.
class FileOutputs : public FileCommands {
protected:
    void SetUp() override {
        FileCommands::SetUp();
        server.route("/mask-file", {200, kMasked});
        server.route("/unmask", {200, R"({"text":"Dear Ana, call 612 345 678."})"});
        server.route("/burn-file", {200, json{{"dataBase64", b64(std::string(4096, 'R'))}}.dump()});
    }
    [[nodiscard]] Result<json> run_on(const FileCommandCase& c, const fs::path& input) {
        // Argument checking drops unknown keys, so the same arguments serve all three commands.
        return run(c.command, {{"path", input.string()}, {"mappingId", "m"}});
    }
};

// With a link elsewhere at the first name, a link to the input at the second and a folder at the
// third, the output lands at the fourth. Neither link is followed or replaced.
TEST_F(FileOutputs, NothingAtAnOutputNameIsReplacedOrWrittenThrough) {
    TempDir elsewhere;
    write_file(elsewhere / "victim", "someone else's file");
    for (const auto& c : kFileCommands) {
        SCOPED_TRACE(c.command);
        write_file(files / c.input, "⟦PERSON_1⟧");
        // The first name holds a link elsewhere, the second a link to the input, the third a folder.
        const auto copy = [&](int n) {
            const std::string name = c.output;
            return name.substr(0, name.find('.')) + " (" + std::to_string(n) + ")" + name.substr(name.find('.'));
        };
        const std::string second = copy(2), third = copy(3), fourth = copy(4);
        fs::create_symlink(elsewhere / "victim", files / c.output);
        fs::create_symlink(files / c.input, files / second);
        fs::create_directory(files / third);
        const auto reply = run_on(c, files / c.input);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ((*reply)["outPath"], path(fourth));
        EXPECT_TRUE(fs::is_regular_file(files / fourth));
        EXPECT_EQ(slurp(elsewhere / "victim"), "someone else's file");
        EXPECT_EQ(slurp(files / c.input), "⟦PERSON_1⟧");
        EXPECT_TRUE(fs::is_symlink(files / c.output));
        EXPECT_TRUE(fs::is_symlink(files / second));
    }

    // A folder run writes its copy under the next name as well.
    write_file(files / "folder/plant.md", "x");
    fs::create_directories(files / "folder/oskra-masked");
    // The link sits at the folder run's first output name inside oskra-masked.
    fs::create_symlink(elsewhere / "victim", files / "folder/oskra-masked/plant.masked.md");
    server.route("/mask-file", mask_by_name);
    const auto folder = run("mask_folder", {{"dir", path("folder")}});
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ((*folder)["files"][0]["outPath"], path("folder/oskra-masked/plant (2).masked.md"));
    EXPECT_EQ(slurp(elsewhere / "victim"), "someone else's file");
    EXPECT_EQ(slurp(files / "folder/oskra-masked/plant (2).masked.md"), "masked plant.md");
}

// Letters saved as Word, PDF and RTF from one source share a stem: each copy is its own file, the
// row of each points to it, and each copy restores into a copy of its own.
TEST_F(FileOutputs, OutputsOfOneStemNeverReplaceEachOther) {
    // Each reply is built from the request, so every copy's content shows which input produced it.
    server.route("/mask-file", mask_by_name);
    server.route("/unmask", [](const SeenRequest& r) -> CannedReply {
        return {200, json{{"text", "restored " + json::parse(r.body)["text"].get<std::string>()}}.dump()};
    });
    server.route("/burn-file", [](const SeenRequest& r) -> CannedReply {
        return {200, json{{"dataBase64", b64("painted " + json::parse(r.body)["filename"].get<std::string>())}}.dump()};
    });
    std::vector<std::string> masked, redacted;
    // The three inputs share the stem "letter", so each command's outputs take no number, then 2,
    // then 3, in the order written.
    for (const char* name : {"letter.docx", "letter.pdf", "letter.rtf"}) {
        write_file(files / name, name);
        masked.push_back((*run("mask_path", {{"path", path(name)}}))["outPath"]);
        redacted.push_back((*run("burn_path", {{"path", path(name)}}))["outPath"]);
    }
    EXPECT_EQ(masked, (std::vector<std::string>{path("letter.masked.md"), path("letter (2).masked.md"),
                                                path("letter (3).masked.md")}));
    EXPECT_EQ(redacted, (std::vector<std::string>{path("letter.redacted.pdf"), path("letter (2).redacted.pdf"),
                                                  path("letter (3).redacted.pdf")}));
    EXPECT_EQ(slurp(files / "letter.masked.md"), "masked letter.docx");
    EXPECT_EQ(slurp(files / "letter (2).masked.md"), "masked letter.pdf");
    EXPECT_EQ(slurp(files / "letter (3).masked.md"), "masked letter.rtf");
    EXPECT_EQ(slurp(files / "letter (3).redacted.pdf"), "painted letter.rtf");

    // Masked again later, into a chosen folder that already holds a copy: a fourth.
    write_file(files / "out/letter.masked.md", "kept");
    // Numbering is counted per target folder: out already holds letter.masked.md, so this copy is
    // 2 there, whatever copies lie beside the inputs.
    EXPECT_EQ((*run("mask_path", {{"path", path("letter.pdf")}, {"outDir", path("out")}}))["outPath"],
              path("out/letter (2).masked.md"));
    EXPECT_EQ(slurp(files / "out/letter.masked.md"), "kept");

    // Each copy restores into its own restored copy, and restoring one twice keeps both.
    std::vector<std::string> restored;
    // Restoring "letter (2).masked.md" twice: the second restore finds "letter (2).unmasked.md"
    // taken and appends another " (2)" to the stem.
    for (const char* name : {"letter.masked.md", "letter (2).masked.md", "letter (2).masked.md"})
        restored.push_back((*run("unmask_path", {{"path", path(name)}, {"mappingId", "m"}}))["outPath"]);
    EXPECT_EQ(restored, (std::vector<std::string>{path("letter.unmasked.md"), path("letter (2).unmasked.md"),
                                                  path("letter (2) (2).unmasked.md")}));
    EXPECT_EQ(slurp(files / "letter (2).unmasked.md"), "restored masked letter.pdf");
}

// A folder run says what became of every entry, and its counts are what was written.
TEST_F(FileOutputs, AFolderRunAccountsForEveryEntry) {
    // Rows come in byte order of names. The pipe and the dangling link are skipped, the 422 fails
    // only bad.pdf, and report.docx and report.txt share a stem, so the second copy is numbered.
    for (const char* name : {"report.docx", "report.txt", "scan.png", "settings.json", "sub/inner.txt", "bad.pdf"})
        write_file(files / "docs" / name, name);
    ASSERT_EQ(::mkfifo((files / "docs/pipe.md").c_str(), 0600), 0);
    fs::create_symlink(files / "gone", files / "docs/old.md");
    server.route("/mask-file", [](const SeenRequest& r) -> CannedReply {
        if (json::parse(r.body)["filename"] == "bad.pdf")
            return {422, R"({"error":"this PDF is damaged or is not a PDF"})"};
        return mask_by_name(r);
    });
    const auto reply = run("mask_folder", {{"dir", path("docs")}});
    ASSERT_TRUE(reply) << reply.error();
    const std::string out = path("docs/oskra-masked/");
    EXPECT_EQ((*reply)["files"],
              (json{{{"name", "bad.pdf"}, {"status", "failed"}, {"reason", "this PDF is damaged or is not a PDF"}},
                    {{"name", "old.md"}, {"status", "skipped"}, {"reason", "a link to nothing"}},
                    {{"name", "pipe.md"},
                     {"status", "skipped"},
                     {"reason", "not a regular file: pipes, devices and sockets are not read"}},
                    {{"name", "report.docx"}, {"status", "masked"}, {"outPath", out + "report.masked.md"}},
                    {{"name", "report.txt"}, {"status", "masked"}, {"outPath", out + "report (2).masked.md"}},
                    {{"name", "scan.png"},
                     {"status", "skipped"},
                     {"reason",
                      "an image: a folder run reads documents only; drop the image on its own to read it with OCR"}},
                    {{"name", "settings.json"},
                     {"status", "skipped"},
                     {"reason", "not a type a folder run reads (md, markdown, txt, csv, tsv, rtf, docx, pdf)"}},
                    {{"name", "sub/"},
                     {"status", "skipped"},
                     {"reason", "a folder: only the files at the top level are anonymized"}}}));
    // The five skipped entries are old.md, pipe.md, scan.png, settings.json and sub/.
    EXPECT_EQ((json{(*reply)["masked"], (*reply)["failed"], (*reply)["skipped"]}), (json{2, 1, 5}));
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(files / "docs/oskra-masked"))
        written.push_back(entry.path().filename());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"report (2).masked.md", "report.masked.md"}))
        << "as many copies as the count says, and no temporary file";
    EXPECT_EQ(slurp(files / "docs/oskra-masked/report (2).masked.md"), "masked report.txt");
}

// Writes beyond this many bytes of any file fail with EFBIG, as they fail with ENOSPC on a full
// disk: the same failed write(2) part-way through an output.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one. SIGXFSZ is ignored, so going past the
    // limit makes write(2) return EFBIG instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit and the previous handler. Keep the object's scope tight, since the
    // limit applies to every file write in the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

// Each command's output is 4096 bytes, past the 1024-byte limit, so its write fails with EFBIG
// (27). The existing copy at the first name stays as it was, and no temporary or partial file
// remains.
TEST_F(FileOutputs, AFailedWriteIsAFailureAndLeavesNothingBehind) {
    server.route("/mask-file", {200, json{{"text", std::string(4096, 'M')}, {"mappingId", "m"}}.dump()});
    server.route("/unmask", {200, json{{"text", std::string(4096, 'U')}}.dump()});
    for (const auto& c : kFileCommands) {
        SCOPED_TRACE(c.command);
        write_file(files / c.input, "⟦PERSON_1⟧");
        write_file(files / c.output, "the previous copy");
        Result<json> reply;
        {
            // Scoped so the limit is lifted before any assertion or log write runs.
            const FileSizeLimit full(1024);
            reply = run_on(c, files / c.input);
        }
        EXPECT_EQ(reply, fail("File too large (os error 27)"));
        EXPECT_EQ(slurp(files / c.output), "the previous copy");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(files.path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"b.pdf", "b.redacted.pdf", "m.masked.md", "m.md", "u.masked.md",
                                              "u.unmasked.md"}))
        << "no temporary file and no part of a copy is left behind";

    // Written in full, an output goes beside the previous copy, which stays as it was.
    ASSERT_TRUE(run("mask_path", {{"path", path("m.md")}}));
    EXPECT_EQ(slurp(files / "m (2).masked.md"), std::string(4096, 'M'));
    EXPECT_EQ(slurp(files / "m.masked.md"), "the previous copy");
}

// Non-regular files are refused before they are read, and sizes come from the file's status. A
// document over kMaxDocumentBytes for mask_path and burn_path, or a large text for unmask_path,
// fails before any request or log line.
TEST_F(FileOutputs, OnlyRegularFilesSmallEnoughForTheServiceAreRead) {
    ASSERT_EQ(::mkfifo((files / "pipe.md").c_str(), 0600), 0);
    // Were a command to open the pipe and wait for a writer, this one lets it go with an empty
    // read, so the test fails on the request sent instead of hanging.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            // With O_NONBLOCK, opening for write returns at once, failing while no reader holds
            // the pipe open.
            const int fd = ::open((files / "pipe.md").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    for (const auto& c : kFileCommands) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run_on(c, files / "pipe.md"), fail("not a regular file: pipes, devices and sockets are not read"));
    }
    done = true;
    writer.join();

    // Sizes come from the file's status, so sparse files stand in for huge ones.
    const auto sparse = [&](const char* name, std::uintmax_t size) {
        write_file(files / name, "");
        // resize_file extends the file without writing data, so even the 1 GB file costs no disk
        // space.
        fs::resize_file(files / name, size);
        return files / name;
    };
    const fs::path document = sparse("huge.pdf", kMaxDocumentBytes + 1);
    // The message gives the file size and the limit in MB.
    EXPECT_EQ(run("mask_path", {{"path", document.string()}}), fail("the file is too large: 72 MB, at most 71 MB"));
    EXPECT_EQ(run("burn_path", {{"path", document.string()}}), fail("the file is too large: 72 MB, at most 71 MB"));
    // 1ull << 30 bytes is reported as 1024 MB, against the 31 MB limit for a masked text.
    const fs::path text = sparse("huge.masked.md", 1ull << 30);
    EXPECT_EQ(run("unmask_path", {{"path", text.string()}, {"mappingId", "m"}}),
              fail("the file is too large: 1024 MB, at most 31 MB"));
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(log(), "");
}

// A name containing a newline and a log prefix is logged with the newline escaped as backslash-n.
// Each command adds one line, and no line starts with the forged prefix.
TEST_F(FileOutputs, NamesCannotForgeLogLines) {
    const std::string name = "a\n[oskra-desktop] forged.md";
    write_file(files / name, "Ana");
    for (const char* command : {"mask_path", "unmask_path", "burn_path"})
        ASSERT_TRUE(run(command, {{"path", path(name)}, {"mappingId", "m"}})) << command;
    std::istringstream lines(log());
    int logged = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("[oskra-desktop] forged")) << line;
        // Counts the lines holding the escaped name; one per command makes 3.
        logged += line.find(R"(file=a\n[oskra-desktop] forged.md )") != std::string::npos;
    }
    EXPECT_EQ(logged, 3);
}

}  // namespace
}  // namespace oskra
