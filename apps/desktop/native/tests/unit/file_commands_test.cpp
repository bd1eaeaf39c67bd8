// The file and folder commands against a scripted service: output names, where outputs go, the
// bodies sent, what each failure does, and the order and counters of a folder run.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/codec/base64.hpp"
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

std::string b64(const std::string& bytes) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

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
    EXPECT_EQ(redacted_name("/d/photo.jpg", true), "photo.redacted.png");
}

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
}

class FileCommands : public test::ServiceCommands {
protected:
    std::string log() const { return fs::exists(data / "oskra-desktop.log") ? slurp(data / "oskra-desktop.log") : ""; }
    std::string path(const std::string& name) const { return (files / name).string(); }
    void dev_mode() const { write_file(data / "oskra-settings.json", R"({"devMode":true})"); }

    TempDir files;
};

constexpr const char* kMasked =
    R"({"text":"⟦PERSON_1⟧ at ⟦PHONE_1⟧","mappingId":"m1","counts":{"person":1,"phone":1}})";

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

    const std::string line =
        "[oskra-desktop] mask_path file=notes.txt mappingId=Some(\"m1\") out_len=31 out_glyphs=2\n";
    EXPECT_NE(log().find(line), std::string::npos) << log();
    EXPECT_EQ(log().find("Ana"), std::string::npos);
}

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

    // The output cannot be written: the masked text still comes back, without outPath.
    fs::create_directory(files / "notes.masked.md");
    auto reply = run("mask_path", {{"path", path("notes.txt")}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, json::parse(kMasked));
    fs::remove(files / "notes.masked.md");
    // An output name that is a link to the input never overwrites it.
    fs::create_symlink(files / "notes.txt", files / "notes.masked.md");
    reply = run("mask_path", {{"path", path("notes.txt")}});
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->contains("outPath"));
    EXPECT_EQ(slurp(files / "notes.txt"), "Ana");
    fs::remove(files / "notes.masked.md");

    server.route("/mask-file", {200, R"({"counts":{}})"});
    reply = run("mask_path", {{"path", path("notes.txt")}});
    EXPECT_EQ(reply, json::parse(R"({"counts":{}})"));
    EXPECT_FALSE(fs::exists(files / "notes.masked.md"));
    EXPECT_NE(log().find("mask_path file=notes.txt mappingId=None out_len=0 out_glyphs=0\n"), std::string::npos)
        << log();

    sidecar->set_service_token(std::nullopt);
    EXPECT_EQ(run("mask_path", {{"path", path("notes.txt")}}), fail("sidecar not ready"));
}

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
    EXPECT_EQ(server.last().body, R"({"dataBase64":")" + b64("raw image") + R"(","filename":"photo.jpg"})");
    EXPECT_NE(log().find("[oskra-desktop] burn file=photo.jpg redactions=Some(Number(12))\n"), std::string::npos)
        << log();
    server.route("/burn-file", {200, R"({"dataBase64":""})"});
    ASSERT_TRUE(run("burn_path", {{"path", path("photo.jpg")}}));
    EXPECT_NE(log().find("[oskra-desktop] burn file=photo.jpg redactions=None\n"), std::string::npos) << log();
    EXPECT_EQ(slurp(files / "photo.jpg"), "raw image");
}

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
    fs::create_directory(files / "scan.redacted.pdf");
    EXPECT_EQ(run("burn_path", {{"path", path("scan.pdf")}}), fail("Is a directory (os error 21)"));
    fs::remove(files / "scan.redacted.pdf");
    fs::create_symlink(files / "scan.pdf", files / "scan.redacted.pdf");
    EXPECT_EQ(run("burn_path", {{"path", path("scan.pdf")}}),
              fail(path("scan.redacted.pdf") + " is the input file itself; it was left unchanged"));
    EXPECT_EQ(slurp(files / "scan.pdf"), "%PDF");
    EXPECT_EQ(run("burn_path", {{"path", path("none.pdf")}}), fail("No such file or directory (os error 2)"));
    EXPECT_EQ(log(), "");
}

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
    server.route("/unmask", {200, R"({"unrestored":-1})"});
    reply = run("unmask_path", {{"path", path("report.masked.md")}, {"mappingId", "m"}});
    EXPECT_EQ(*reply, (json{{"text", ""}, {"unrestored", 0}, {"outPath", path("report.unmasked.md")}}));
    EXPECT_EQ(slurp(files / "report.unmasked.md"), "");
    EXPECT_NE(log().find("in_glyphs=2 out_len=0 out_glyphs=0\n"), std::string::npos);
}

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
    fs::create_directory(files / "ok.unmasked.md");
    EXPECT_EQ(run("unmask_path", {{"path", path("ok.md")}, {"mappingId", "m"}}),
              (json{{"text", "Ana"}, {"unrestored", 0}}));
}

// A service that masks each file into "masked <name>" and names the mapping after the file.
CannedReply mask_by_name(const SeenRequest& request) {
    const std::string name = json::parse(request.body)["filename"];
    return {200, json{{"text", "masked " + name}, {"mappingId", "m-" + name}}.dump()};
}

std::vector<std::string> sent(const FakeLoopbackService& server, const char* key) {
    std::vector<std::string> out;
    for (const auto& r : server.seen()) {
        const json body = json::parse(r.body);
        out.push_back(body.contains(key) ? body[key].get<std::string>() : "-");
    }
    return out;
}

TEST_F(FileCommands, FolderRunTakesTopLevelDocumentsInByteOrder) {
    for (const char* name : {"report.PDF", "Notes.md", "data.json", "sub/deep.md", "file10.md", "file2.md"})
        write_file(files / name, name);
    server.route("/mask-file", mask_by_name);
    auto reply = run("mask_folder", {{"dir", files.str()}, {"policy", {{"default", "PSEUDO"}}}});
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply,
              (json{{"masked", 4}, {"failed", 0}, {"outDir", path("oskra-masked")}, {"mappingId", "m-report.PDF"}}));
    EXPECT_EQ(sent(server, "filename"), (std::vector<std::string>{"Notes.md", "file10.md", "file2.md", "report.PDF"}));
    EXPECT_EQ(sent(server, "mappingId"), (std::vector<std::string>{"-", "m-Notes.md", "m-file10.md", "m-file2.md"}));
    for (const auto& r : server.seen()) {
        EXPECT_EQ(json::parse(r.body)["policy"], (json{{"default", "PSEUDO"}}));
        EXPECT_FALSE(json::parse(r.body).contains("forceOcr"));
    }
    EXPECT_EQ(slurp(files / "oskra-masked/report.masked.md"), "masked report.PDF");
    EXPECT_EQ(slurp(files / "oskra-masked/Notes.masked.md"), "masked Notes.md");
    EXPECT_FALSE(fs::exists(files / "oskra-masked/deep.masked.md"));

    // A second run does not take the first run's outputs, which lie in a sub-folder.
    const int before = server.requests();
    EXPECT_EQ((*run("mask_folder", {{"dir", files.str()}, {"outDir", ""}}))["masked"], 4);
    EXPECT_EQ(server.requests() - before, 4);
    EXPECT_EQ(log(), "") << "the folder run writes no log line";
}

TEST_F(FileCommands, FolderRunCountsFailuresAndFollowsTheMappingTheServiceNames) {
    for (const char* name : {"a.md", "b.md", "c.md", "d.md", "e.md"}) write_file(files / name, name);
    fs::create_directories(files / "out/d.masked.md");  // d's output cannot be written
    server.route("/mask-file", [](const SeenRequest& r) -> CannedReply {
        const std::string name = json::parse(r.body)["filename"];
        if (name == "a.md") return {500, R"({"error":"boom"})"};
        if (name == "e.md") return {200, R"({"mappingId":"m-e"})"};
        return mask_by_name(r);
    });
    // The session's mapping goes with the first file; each reply's id goes with the next.
    auto reply = run("mask_folder", {{"dir", files.str()}, {"outDir", path("out")}, {"mappingId", "session"}});
    EXPECT_EQ(*reply, (json{{"masked", 3}, {"failed", 2}, {"outDir", path("out")}, {"mappingId", "m-e"}}));
    EXPECT_EQ(sent(server, "mappingId"),
              (std::vector<std::string>{"session", "session", "m-b.md", "m-c.md", "m-d.md"}));
    EXPECT_EQ(slurp(files / "out/e.masked.md"), "") << "a reply without text writes an empty copy";
    EXPECT_FALSE(fs::exists(files / "out/a.masked.md"));

    // With nothing sent and nothing masked, no mapping is named.
    sidecar->set_service_token(std::nullopt);
    EXPECT_EQ(run("mask_folder", {{"dir", files.str()}}),
              (json{{"masked", 0}, {"failed", 5}, {"outDir", path("oskra-masked")}}));
}

TEST_F(FileCommands, FolderRunEdges) {
    server.route("/mask-file", mask_by_name);
    // Nothing to mask: the output folder exists afterwards all the same.
    write_file(files / "empty/data.json", "{}");
    EXPECT_EQ(run("mask_folder", {{"dir", path("empty")}}),
              (json{{"masked", 0}, {"failed", 0}, {"outDir", path("empty/oskra-masked")}}));
    EXPECT_TRUE(fs::is_directory(files / "empty/oskra-masked"));
    // A folder that does not exist is made by its default output folder and holds nothing.
    EXPECT_EQ(run("mask_folder", {{"dir", path("new")}}),
              (json{{"masked", 0}, {"failed", 0}, {"outDir", path("new/oskra-masked")}}));
    // Two inputs with one stem write one output; the later one wins.
    write_file(files / "same/a.pdf", "pdf");
    write_file(files / "same/a.txt", "txt");
    EXPECT_EQ((*run("mask_folder", {{"dir", path("same")}}))["masked"], 2);
    EXPECT_EQ(slurp(files / "same/oskra-masked/a.masked.md"), "masked a.txt");
    // Outputs beside the inputs are not masked again in the same run, but are in the next one.
    write_file(files / "here/x.md", "x");
    EXPECT_EQ((*run("mask_folder", {{"dir", path("here")}, {"outDir", path("here")}}))["masked"], 1);
    EXPECT_TRUE(fs::exists(files / "here/x.masked.md"));
    EXPECT_EQ((*run("mask_folder", {{"dir", path("here")}, {"outDir", path("here")}}))["masked"], 2);

    write_file(files / "plain", "x");
    EXPECT_EQ(run("mask_folder", {{"dir", path("here")}, {"outDir", path("plain")}}),
              fail("File exists (os error 17)"));
    EXPECT_EQ(run("mask_folder", {{"dir", path("plain")}, {"outDir", path("o")}}),
              fail("Not a directory (os error 20)"));
}

}  // namespace
}  // namespace oskra
