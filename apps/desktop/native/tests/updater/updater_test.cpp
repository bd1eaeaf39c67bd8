// The updater against a loopback HTTPS server whose certificate comes from a CA made for this run,
// with packages signed by keys made for this run; and the install folders it keeps.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/codec/base64.hpp"
#include "core/updater/feed.hpp"
#include "core/updater/install.hpp"
#include "core/updater/minisign.hpp"
#include "core/updater/semver.hpp"
#include "core/updater/updater.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Reads the whole file in binary mode, so bytes such as CRLF line ends reach the caller unchanged.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates or creates the file and writes the text. The unnamed stream is flushed and closed at
// the end of the statement, so the file is complete before the next line reads or serves it.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Views the string's bytes as unsigned octets so that text read from files (keys, for example) can
// be fed to the project's base64 encoder.
std::string base64(const std::string& bytes) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Made once: certificates, keys, packages, and the server that serves them.
struct Fixtures : ::testing::Environment {
    // Temporary folder that the fixture script fills with certificates, keys and signatures; its
    // "www" subfolder is what the HTTPS server serves.
    fs::path dir;
    // Process id of the node server; 0 means it was never started, which TearDown checks before
    // signalling.
    GPid server = 0;
    // Port the server reports on its first output line; every URL the tests build uses it.
    int port = 0;

    // Runs once before any test. mkdtemp rewrites the XXXXXX in place, which is why it is given
    // the string's own mutable buffer.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "oskra-updater-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        // ASSERT_EQ returns from SetUp on failure, so a failed fixture script stops the server
        // from being started at all.
        const std::string make = std::string("bash ") + OSKRA_UPDATER_TESTS + "/make-fixtures.sh " + dir.string();
        ASSERT_EQ(std::system(make.c_str()), 0);

        // The server gets the folder to serve plus the certificate and key the script just made,
        // so clients must trust the run's CA to reach it.
        const std::string script = std::string(OSKRA_UPDATER_TESTS) + "/https-server.mjs";
        const std::string www = (dir / "www").string(), cert = (dir / "server.pem").string(),
                          key = (dir / "server.key").string();
        // g_spawn expects a null-terminated argument vector; G_SPAWN_SEARCH_PATH below lets "node"
        // be found through PATH.
        const char* argv[] = {"node", script.c_str(), www.c_str(), cert.c_str(), key.c_str(), nullptr};
        // Receives the read end of a pipe connected to the server's standard output.
        gint out = -1;
        GError* error = nullptr;
        // Starts the server without waiting; on failure the GError message, if any, is attached to
        // the assertion.
        ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                             nullptr, &server, nullptr, &out, nullptr, &error))
            << (error ? error->message : "");
        // The pipe is read one byte at a time up to the first newline, so nothing after the port
        // line is consumed before the pipe is closed.
        std::string line;
        char c;
        while (::read(out, &c, 1) == 1 && c != '\n') line += c;
        ::close(out);
        // The server must announce itself as "PORT=<n>"; for "PORT=8443", substr(5) yields "8443"
        // and port becomes 8443.
        ASSERT_TRUE(line.starts_with("PORT=")) << line;
        port = std::stoi(line.substr(5));
    }
    // SIGTERM stops the server and waitpid waits until it has exited, before the fixture folder is
    // deleted.
    void TearDown() override {
        if (server) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        // The error_code overload keeps a failed deletion from throwing during teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + "/" + path; }
    // Base64 of the whole "<name>.pub" file text, comment line included; the default name gives
    // key.pub and "other" gives other.pub.
    std::string pubkey(const char* name = "key") const { return base64(slurp(dir / (std::string(name) + ".pub"))); }
    // Signature files live in the fixture folder itself, not in www, so they are read from disk
    // and embedded in feeds rather than fetched.
    std::string signature(const std::string& name) const { return slurp(dir / name); }
    // Size of a served package, used as the declared length or as the expected download total.
    std::uint64_t size_of(const std::string& name) const { return fs::file_size(dir / "www" / name); }
};

// gtest takes ownership of the environment and runs its SetUp before the first test, so fx is
// ready whenever a test body or helper dereferences it.
Fixtures* fx = static_cast<Fixtures*>(::testing::AddGlobalTestEnvironment(new Fixtures));

// The version the tests run as.
const Semver kCurrent = *parse_semver("0.14.0");

// A feed offering `version` for this platform.
json feed(const std::string& version, const std::string& package_path, const std::string& sig,
          std::optional<std::uint64_t> length) {
    // The package URL goes through fx so it carries this run's port, and the signature is the text
    // of the named signature file.
    json entry = {{"url", fx->url(package_path)}, {"signature", fx->signature(sig)}};
    // With nullopt the entry has no "length" key at all, which lets tests cover feeds that declare
    // no size.
    if (length) entry["length"] = *length;
    // The entry is keyed by this_platform(), the same key read_feed is asked for, so the feed
    // offers a package to the running platform.
    return {{"version", version},
            {"notes", "Faster masking.\n"},
            {"pub_date", "2026-01-02T03:04:05Z"},
            {"platforms", {{std::string(this_platform()), entry}}}};
}

// Each test gets a fresh install root and a feed file named after the test, so tests never see
// another test's installs or feeds.
class Flow : public ::testing::Test {
protected:
    // "<tmp>/oskra-install-XXXXXX/app"; SetUp creates only the parent, so root itself starts out
    // absent.
    fs::path root;
    std::string feed_name;

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "oskra-install-XXXXXX").string();
        root = fs::path(::mkdtemp(tmpl.data())) / "app";
        // The file name is the test's own name plus ".json".
        feed_name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json";
        // A '/' in a test name would turn the name into a subfolder path under www, so each one
        // becomes '-'.
        for (char& ch : feed_name)
            if (ch == '/') ch = '-';
    }
    // Removes the mkdtemp folder, not just root, so the "mark" file written beside root is deleted
    // too.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root.parent_path(), ec);
    }

    // Trusts the run's CA, pins the run's "key" public key, and runs as 0.14.0 to match kCurrent.
    // stall_seconds of 2 keeps the stall cases short.
    UpdaterConfig config(const std::string& feed_path) const {
        UpdaterConfig c;
        c.endpoint = fx->url(feed_path);
        c.pubkey_base64 = fx->pubkey();
        c.current_version = "0.14.0";
        c.install_root = root;
        c.ca_file = (fx->dir / "ca.pem").string();
        c.stall_seconds = 2;
        return c;
    }
    // Writes the feed under the test's file name and returns a config pointing at it; a second
    // call in the same test replaces the first feed.
    UpdaterConfig serve(const json& document) const {
        spit(fx->dir / "www" / feed_name, document.dump());
        return config(feed_name);
    }
    // Nothing was installed, and nothing of the attempt is left but an empty versions folder.
    void expect_nothing_installed() const {
        // symlink_status is used so that even a dangling "current" link counts as something
        // installed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "current")));
        std::vector<std::string> left;
        std::error_code ec;
        // If root was never created, ec is set and the loop adds nothing, which passes the check.
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            left.push_back(e.path().lexically_relative(root));
        // The only leftover allowed is an empty "versions" folder; anything inside it would appear
        // as a further entry and fail the comparison.
        if (!left.empty()) {
            EXPECT_EQ(left, std::vector<std::string>{"versions"});
        }
    }
};

// Only checks whether each text is accepted. The cases cover a leading "v", missing or extra
// parts, leading zeros, empty or malformed pre-release and build parts, a trailing space, a
// negative part, and a number too large to hold.
TEST(Semver, ParsesOnlySemanticVersions) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"0.14.0", true},
        {"10.20.30", true},
        {"1.0.0-rc.1", true},
        {"1.0.0-alpha-1.x.7", true},
        {"1.0.0+build.5", true},
        {"1.0.0-rc.1+b", true},
        {"v1.0.0", false},
        {"1.0", false},
        {"1.0.0.0", false},
        {"01.0.0", false},
        {"1.0.0-", false},
        {"1.0.0-01", false},
        {"1.0.0-a..b", false},
        {"1.0.0+", false},
        {"1.0.0 ", false},
        {"1.-1.0", false},
        {"", false},
        {"99999999999999999999999.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_semver(c.text).has_value(), c.valid) << c.text;
}

// Pre-releases rank below their release, numeric identifiers compare as numbers (beta.2 < beta.11,
// 1.2.0 < 1.10.0), and alphanumeric identifiers compare as text.
TEST(Semver, OrdersByPrecedence) {
    const char* ascending[] = {"0.9.9",         "0.14.0-rc.1",      "0.14.0",     "1.0.0-alpha",
                               "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                               "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",      "1.0.1",
                               "1.2.0",         "1.10.0",           "2.0.0"};
    // Checks each adjacent pair, so 15 versions give 14 strict comparisons.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(*parse_semver(ascending[i]), *parse_semver(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
    // Build metadata after '+' takes no part in precedence, so these two compare equal.
    EXPECT_EQ(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b"));
}

TEST(Feed, ReadsTheEntryOfThisPlatform) {
    const std::string p(this_platform());
    // Builds a feed with one entry for this platform; the default 0.15.0 is newer than kCurrent.
    auto with = [&](json entry, const char* version = "0.15.0") {
        return json{{"version", version}, {"platforms", {{p, entry}}}}.dump();
    };
    // A complete entry with url, signature and length, used as the baseline that other cases vary.
    const json ok = {{"url", "https://u.example/o.tar.gz"}, {"signature", "s"}, {"length", 5}};
    struct Case {
        std::string text;
        // For errors, the outcome is a substring that must appear in the message.
        std::string outcome;  // "none", "offer", or part of the error
    } cases[] = {
        {with(ok), "offer"},
        {with(ok, "0.14.0"), "none"},
        {with(ok, "0.13.99"), "none"},
        {with(ok, "0.14.0-rc.1"), "none"},
        {"[1]", "not a JSON object"},
        {"{", "not a JSON object"},
        {R"({"platforms": {}})", "names no version"},
        {with(ok, "latest"), "not a semantic version"},
        {json{{"version", "0.15.0"}, {"platforms", {{"linux-other", ok}}}}.dump(), "has no package for " + p},
        {json{{"version", "0.15.0"}}.dump(), "has no package for"},
        {with({{"url", "http://u.example/o.tar.gz"}, {"signature", "s"}}), "plain HTTP"},
        {with({{"signature", "s"}}), "names no package address"},
        {with({{"url", "https://u.example/o.tar.gz"}}), "carries no signature"},
        {with({{"url", "https://u.example/o.tar.gz"}, {"signature", "s"}, {"length", 0}}), "invalid size"},
        {with({{"url", "https://u.example/o.tar.gz"}, {"signature", "s"}, {"length", -4}}), "invalid size"},
        {with({{"url", "https://u.example/o.tar.gz"}, {"signature", "s"}, {"length", "5"}}), "invalid size"},
    };
    for (const auto& c : cases) {
        // The result is an error for a feed that cannot be used; otherwise it holds an optional
        // offer that is empty when the version is not newer.
        auto r = read_feed(c.text, kCurrent, p);
        const std::string& outcome = c.outcome;
        // Equal, older and pre-release-of-current versions must parse without error yet offer
        // nothing.
        if (outcome == "none" || outcome == "offer") {
            ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error();
            EXPECT_EQ(r->has_value(), outcome == "offer") << c.text;
        } else {
            ASSERT_FALSE(r.has_value()) << c.text;
            // Messages are matched by substring, so a case only fixes the part of the wording it
            // names.
            EXPECT_NE(r.error().find(outcome), std::string::npos) << c.text << ": " << r.error();
        }
    }
    // A valid feed with no "notes" field must carry its length through and leave notes as nullopt.
    auto full = read_feed(with(ok), kCurrent, p);
    EXPECT_EQ((*full)->length, 5u);
    EXPECT_EQ((*full)->notes, std::nullopt);
}

// Signatures made by the minisign tool itself, checked by ours.
TEST(Minisign, VerifiesFileAndTrustedComment) {
    // Verification takes the hash produced by MinisignHasher, not the file bytes, so each case
    // hashes the served file it names.
    auto hash_of = [](const std::string& name) {
        MinisignHasher h;
        const std::string bytes = slurp(fx->dir / "www" / name);
        h.update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return h.finish();
    };
    // A minisign signature file has four lines: untrusted comment, signature, trusted comment, and
    // global signature over the signature and trusted comment.
    const std::string good = fx->signature("good.minisig");
    // Splits the good signature into lines, changes the one at the given index, and rejoins them
    // with "\n" after every line, the last included.
    auto edit_line = [&](int index, auto change) {
        std::vector<std::string> lines;
        std::istringstream in(good);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        change(lines[static_cast<size_t>(index)]);
        std::string out;
        for (auto& l : lines) out += l + "\n";
        return out;
    };
    struct Case {
        const char* what;
        std::string signature;
        const char* file;
        const char* key;
        // An empty string means the signature must verify.
        const char* error;  // empty: verifies
    } cases[] = {
        {"good", good, "oskra-0.15.0.tar.gz", "key", ""},
        {"good, CRLF line ends", std::regex_replace(good, std::regex("\n"), "\r\n"), "oskra-0.15.0.tar.gz", "key", ""},
        {"file altered", good, "altered.tar.gz", "key", "does not match its contents"},
        {"another file", good, "oskra-0.16.0.tar.gz", "key", "does not match its contents"},
        {"another key", fx->signature("other-key.minisig"), "oskra-0.15.0.tar.gz", "key", "signed by another key"},
        {"checked with another key", good, "oskra-0.15.0.tar.gz", "other", "signed by another key"},
        {"trusted comment altered", edit_line(2, [](std::string& l) { l.back() = l.back() == '1' ? '2' : '1'; }),
         "oskra-0.15.0.tar.gz", "key", "trusted comment has been altered"},
        {"global signature altered", edit_line(3, [](std::string& l) { l[5] = l[5] == 'A' ? 'B' : 'A'; }),
         "oskra-0.15.0.tar.gz", "key", "trusted comment has been altered"},
        {"legacy form", fx->signature("legacy.minisig"), "oskra-0.15.0.tar.gz", "key", "legacy"},
        {"not a signature", "hello", "oskra-0.15.0.tar.gz", "key", "not a minisign signature"},
        {"bad base64", edit_line(1, [](std::string& l) { l = "RUQ!!!"; }), "oskra-0.15.0.tar.gz", "key",
         "not a minisign signature"},
    };
    for (const auto& c : cases) {
        // The key is parsed for every case, so "checked with another key" only changes which .pub
        // file is read.
        auto key = parse_minisign_key_base64(fx->pubkey(c.key));
        ASSERT_TRUE(key) << key.error();
        auto sig = parse_minisign_signature(c.signature);
        // A signature that fails to parse becomes a failed verdict carrying the parse error, so
        // parse and verify failures are checked the same way.
        Result<void> verdict = sig ? verify_minisign(*key, *sig, hash_of(c.file)) : Result<void>(fail(sig.error()));
        // *c.error is the first character, which is '\0' only for the empty string.
        if (!*c.error) {
            EXPECT_TRUE(verdict) << c.what << ": " << verdict.error();
        } else {
            ASSERT_FALSE(verdict) << c.what;
            EXPECT_NE(verdict.error().find(c.error), std::string::npos) << c.what << ": " << verdict.error();
        }
    }
}

TEST(Minisign, ReadsTheKeyTheProgramCarries) {
    // The public key shipped in the native tree's keys folder must parse.
    auto key = parse_minisign_key(slurp(fs::path(OSKRA_NATIVE_DIR) / "keys" / "updater.pub"));
    ASSERT_TRUE(key) << key.error();
    // A file with a comment and a single short key line is refused.
    EXPECT_FALSE(parse_minisign_key("untrusted comment: x\nRWQ=\n"));
}

TEST_F(Flow, NoUpdateWhenTheFeedIsNotNewer) {
    // Both an equal and an older version must produce no offer.
    for (const char* version : {"0.14.0", "0.13.2"}) {
        Updater updater;
        // The package path is never fetched, because no offer is made.
        auto cfg = serve(feed(version, "www/none", "good.minisig", std::nullopt));
        // When there is no newer version, check succeeds with a null JSON value rather than
        // failing.
        auto offer = updater.check(cfg);
        ASSERT_TRUE(offer) << offer.error();
        EXPECT_TRUE(offer->is_null()) << version;
        // Without a pending offer, download_and_install refuses, and the message asks for a check
        // first.
        auto install = updater.download_and_install(cfg, [](const json&) {});
        ASSERT_FALSE(install);
        EXPECT_NE(install.error().find("check for updates first"), std::string::npos) << install.error();
    }
    // Neither refused attempt may leave anything in the install root.
    expect_nothing_installed();
}

TEST_F(Flow, InstallsAVerifiedUpdateThatThenRuns) {
    Updater updater;
    const auto size = fx->size_of("oskra-0.15.0.tar.gz");
    // The package URL goes through the redirect path, so the download must follow an HTTPS
    // redirect.
    auto cfg = serve(feed("0.15.0", "redirect/oskra-0.15.0.tar.gz", "good.minisig", size));
    auto offer = updater.check(cfg);
    ASSERT_TRUE(offer) << offer.error();
    // The offer is rendered with the field names version, currentVersion, body and date, taken
    // from the feed and the config.
    EXPECT_EQ(*offer, (json{{"version", "0.15.0"},
                            {"currentVersion", "0.14.0"},
                            {"body", "Faster masking.\n"},
                            {"date", "2026-01-02T03:04:05Z"}}));

    std::vector<json> events;
    // Every progress event is recorded for the checks below.
    auto installed = updater.download_and_install(cfg, [&](const json& e) { events.push_back(e); });
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(*installed, "0.15.0");

    // At least Started, one Progress and Finished.
    ASSERT_GE(events.size(), 3u);
    // With a declared length, Started reports that length as contentLength.
    EXPECT_EQ(events.front(), (json{{"event", "Started"}, {"data", {{"contentLength", size}}}}));
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
    std::uint64_t sum = 0;
    // Every event between the first and last must be Progress, and their chunk lengths must add up
    // to the package size.
    for (size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        sum += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, size);

    // "current" is a relative link into versions, so the tree stays valid if root is moved.
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.15.0");
    // The install just made is the only program newer than 0.14.0.
    const auto programs = newer_installed_programs(root, kCurrent);
    ASSERT_EQ(programs.size(), 1u);
    const fs::path mark = root.parent_path() / "mark";
    // Runs the installed program with the mark path in its environment and the arguments "a b".
    const std::string run = "OSKRA_UPDATE_MARK=" + mark.string() + " " + programs[0].string() + " a b";
    ASSERT_EQ(std::system(run.c_str()), 0);
    // The installed program writes its version and its arguments to the mark file, which shows the
    // new version really ran with what it was given.
    EXPECT_EQ(slurp(mark), "0.15.0 a b\n");
    // The same offer is not installed twice.
    EXPECT_FALSE(updater.download_and_install(cfg, [](const json&) {}));

    // The next update keeps this one as the previous version.
    auto next = serve(feed("0.16.0", "oskra-0.16.0.tar.gz", "good-0.16.0.minisig", std::nullopt));
    // The running version now becomes 0.15.0, so 0.16.0 is judged newer than what was just
    // installed rather than newer than kCurrent.
    next.current_version = "0.15.0";
    ASSERT_TRUE(updater.check(next));
    events.clear();
    // The 0.16.0 feed declares no length.
    ASSERT_TRUE(updater.download_and_install(next, [&](const json& e) { events.push_back(e); }));
    // Without a declared size the server's own length is reported.
    EXPECT_EQ(events.front()["data"]["contentLength"], fx->size_of("oskra-0.16.0.tar.gz"));
    // Installing 0.16.0 moves "current" to it and turns the former current into "previous".
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.16.0");
    EXPECT_EQ(fs::read_symlink(root / "previous"), "versions/0.15.0");
}

TEST_F(Flow, RefusesPackagesThatFailTheirChecks) {
    const auto size = fx->size_of("oskra-0.15.0.tar.gz");
    struct Case {
        const char* what;
        json document;
        const char* error;
        // Zero means the config's own default deadline applies.
        std::chrono::milliseconds deadline{};  // the package's, when shorter than the default
    } cases[] = {
        {"bad signature", feed("0.15.0", "altered.tar.gz", "good.minisig", size), "does not match its contents"},
        {"another key", feed("0.15.0", "oskra-0.15.0.tar.gz", "other-key.minisig", size), "signed by another key"},
        {"truncated", feed("0.15.0", "truncated/oskra-0.15.0.tar.gz", "good.minisig", size), "cut short"},
        {"ends early without a length", feed("0.15.0", "short/oskra-0.15.0.tar.gz", "good.minisig", size), "cut short"},
        {"larger than declared", feed("0.15.0", "oskra-0.15.0.tar.gz", "good.minisig", size - 10),
         "larger than allowed"},
        {"smaller than declared", feed("0.15.0", "oskra-0.15.0.tar.gz", "good.minisig", size + 10),
         "where the feed declares"},
        {"larger than declared, no length sent", feed("0.15.0", "short/oskra-0.16.0.tar.gz", "good.minisig", 10),
         "larger than allowed"},
        {"stalls", feed("0.15.0", "stall-after/oskra-0.15.0.tar.gz", "good.minisig", size), "stalled"},
        {"trickles for ever", feed("0.15.0", "drip/oskra-0.15.0.tar.gz", "good.minisig", size),
         "the update package took longer than the 300 ms it is given in all", std::chrono::milliseconds(300)},
        {"redirected to http", feed("0.15.0", "redirect-http/oskra-0.15.0.tar.gz", "good.minisig", size), "non-HTTPS"},
        {"older package offered as newer", feed("0.16.0", "oskra-0.15.0.tar.gz", "good.minisig", size),
         "not signed as version 0.16.0"},
        {"not an archive", feed("0.15.0", "garbage.tar.gz", "garbage.minisig", std::nullopt), "could not be unpacked"},
        {"no program inside", feed("0.15.0", "empty.tar.gz", "empty.minisig", std::nullopt), "holds no program"},
        {"legacy signature", feed("0.15.0", "oskra-0.15.0.tar.gz", "legacy.minisig", size), "legacy"},
    };
    // A fresh Updater per case, so no offer or state carries over from the previous case.
    for (const auto& c : cases) {
        Updater updater;
        auto cfg = serve(c.document);
        // Only the two "trickles" cases shorten the package deadline, to 300 ms.
        if (c.deadline.count() > 0) cfg.package_deadline = c.deadline;
        auto offer = updater.check(cfg);
        // Every case must still be offered, because the failure is meant to arise during download
        // or install, not during the check.
        ASSERT_TRUE(offer && !offer->is_null()) << c.what;
        bool finished = false;
        auto r = updater.download_and_install(cfg, [&](const json& e) { finished |= e["event"] == "Finished"; });
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
        // After each refusal, the install root must be as empty as before.
        expect_nothing_installed();
    }
}

TEST_F(Flow, RefusesFeedsThatCannotBeTrusted) {
    // Offers 0.15.0 only for "linux-other", so the running platform finds no entry.
    spit(fx->dir / "www" / "elsewhere.json",
         json{{"version", "0.15.0"}, {"platforms", {{"linux-other", {{"url", "https://x/y"}, {"signature", "s"}}}}}}
             .dump());
    // A valid feed for this platform, reached directly or through the redirect paths.
    spit(fx->dir / "www" / "fine.json", feed("0.15.0", "oskra-0.15.0.tar.gz", "good.minisig", std::nullopt).dump());
    struct Case {
        const char* what;
        std::string endpoint;
        bool trust_ca;
        const char* error;                     // empty: an offer
        std::chrono::milliseconds deadline{};  // the feed's, when shorter than the default
    } cases[] = {
        {"through an https redirect", fx->url("redirect/fine.json"), true, ""},
        {"plain http", "http://127.0.0.1:" + std::to_string(fx->port) + "/fine.json", true,
         "must be fetched over HTTPS"},
        {"redirected to http", fx->url("redirect-http/fine.json"), true, "non-HTTPS"},
        {"server that stalls", fx->url("stall"), true, "stalled"},
        {"server that trickles for ever", fx->url("drip/fine.json"), true,
         "the update feed took longer than the 300 ms it is given in all", std::chrono::milliseconds(300)},
        {"newer only for another platform", fx->url("elsewhere.json"), true, "has no package for"},
        {"certificate not trusted", fx->url("fine.json"), false, "could not be fetched"},
        {"missing feed", fx->url("absent.json"), true, "answered 404"},
    };
    for (const auto& c : cases) {
        Updater updater;
        // Starts from the normal config for the CA and key, then replaces the endpoint with each
        // case's own address.
        UpdaterConfig cfg = config("");
        cfg.endpoint = c.endpoint;
        // Without the run's CA the server's certificate is not trusted, and the fetch fails.
        if (!c.trust_ca) cfg.ca_file.reset();
        // Only the trickling case shortens the feed deadline, to 300 ms.
        if (c.deadline.count() > 0) cfg.feed_deadline = c.deadline;
        auto r = updater.check(cfg);
        if (!*c.error) {
            ASSERT_TRUE(r) << c.what << ": " << r.error();
            // A successful check returns an offer whose version is 0.15.0.
            EXPECT_EQ((*r)["version"], "0.15.0");
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
        }
    }
    // Checking feeds alone must never install anything.
    expect_nothing_installed();
}

// Calls install_archive directly on the served archives, with no network and no signature check.
class Installs : public Flow {
protected:
    // The path of a served archive named after the given version.
    fs::path archive(const char* version) const {
        return fx->dir / "www" / (std::string("oskra-") + version + ".tar.gz");
    }
    // Sorted file names in root/versions; directory_iterator throws if the folder is missing.
    std::vector<std::string> versions() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root / "versions")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Installs, KeepOnlyTheCurrentAndThePreviousVersion) {
    // A first install makes "current" but no "previous".
    ASSERT_TRUE(install_archive(root, "0.15.0", archive("0.15.0")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "previous")));
    ASSERT_TRUE(install_archive(root, "0.16.0", archive("0.16.0")));
    // Installs the 0.16.0 archive under the name 0.17.0, so the folder name follows the argument
    // while the contents come from the archive, as the README check below confirms.
    ASSERT_TRUE(install_archive(root, "0.17.0", archive("0.16.0")));
    // The third install removes 0.15.0, leaving only the current version and the previous one.
    EXPECT_EQ(versions(), (std::vector<std::string>{"0.16.0", "0.17.0"}));
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.17.0");
    EXPECT_EQ(fs::read_symlink(root / "previous"), "versions/0.16.0");
    EXPECT_EQ(slurp(root / "current/lib/oskra/resources/README"), "resources of 0.16.0\n");
}

// What a crash or a power cut leaves behind at each step is still a runnable state.
TEST_F(Installs, SurviveWhatAnInterruptedInstallLeaves) {
    // Starts from one good install as current.
    ASSERT_TRUE(install_archive(root, "0.15.0", archive("0.15.0")));
    // Cut off while unpacking, and after the new link was made but before it was renamed.
    fs::create_directories(root / "versions/.partial-0.16.0/bin");
    spit(root / "versions/.partial-0.16.0/bin/oskra", "#!/bin/sh\n");
    fs::permissions(root / "versions/.partial-0.16.0/bin/oskra", fs::perms::owner_all);
    fs::create_symlink("versions/.partial-0.16.0", root / "current.new");
    // Neither the partial folder nor "current.new" is offered; only the finished 0.15.0 program
    // is.
    const auto programs = newer_installed_programs(root, kCurrent);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0], root / "versions/0.15.0/bin/oskra");

    // A package that fails to unpack changes nothing.
    EXPECT_FALSE(install_archive(root, "0.16.0", fx->dir / "www/garbage.tar.gz"));
    // The failed install leaves "current" where it was.
    EXPECT_EQ(fs::read_symlink(root / "current"), "versions/0.15.0");
    // The next good install clears every leftover.
    ASSERT_TRUE(install_archive(root, "0.16.0", archive("0.16.0")));
    // The good install removes the partial folder and keeps 0.15.0 as previous.
    EXPECT_EQ(versions(), (std::vector<std::string>{"0.15.0", "0.16.0"}));
    // The stray link is gone as well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "current.new")));
}

TEST_F(Installs, OfferOnlyNewerRunnablePrograms) {
    ASSERT_TRUE(install_archive(root, "0.15.0", archive("0.15.0")));
    ASSERT_TRUE(install_archive(root, "0.16.0", archive("0.16.0")));
    const fs::path current = root / "versions/0.16.0/bin/oskra", previous = root / "versions/0.15.0/bin/oskra";
    using Paths = std::vector<fs::path>;
    // Programs are listed newest first, and both are newer than 0.14.0.
    EXPECT_EQ(newer_installed_programs(root, kCurrent), (Paths{current, previous}));
    // Only strictly newer versions are listed, so 0.15.0 is left out when it is the running
    // version.
    EXPECT_EQ(newer_installed_programs(root, *parse_semver("0.15.0")), (Paths{current}));
    EXPECT_EQ(newer_installed_programs(root, *parse_semver("0.16.0")), Paths{});
    EXPECT_EQ(newer_installed_programs(root, *parse_semver("1.0.0")), Paths{});
    // Read-only for the owner means not executable, so the current program is no longer offered.
    fs::permissions(current, fs::perms::owner_read);
    EXPECT_EQ(newer_installed_programs(root, kCurrent), (Paths{previous}));
    fs::remove_all(root / "versions/0.15.0");
    // With 0.15.0 deleted and 0.16.0 not runnable, nothing remains.
    EXPECT_EQ(newer_installed_programs(root, kCurrent), Paths{});
    // A root that does not exist gives an empty list.
    EXPECT_EQ(newer_installed_programs(root.parent_path() / "nothing", kCurrent), Paths{});
}

TEST_F(Installs, SpellTheCurrentVersionThroughItsLink) {
    ASSERT_TRUE(install_archive(root, "0.15.0", archive("0.15.0")));
    ASSERT_TRUE(install_archive(root, "0.16.0", archive("0.16.0")));
    const fs::path inside = "lib/oskra/resources/sidecar/oskra-mcp";
    // A path inside the version that "current" points to is rewritten through the "current" link.
    EXPECT_EQ(stable_install_path(root / "versions/0.16.0" / inside), root / "current" / inside);
    // The previous version is not behind "current", so its path stays as it is.
    EXPECT_EQ(stable_install_path(root / "versions/0.15.0" / inside), root / "versions/0.15.0" / inside);
    // A path outside the install root is returned unchanged.
    EXPECT_EQ(stable_install_path("/usr/lib/oskra/resources/sidecar/oskra-mcp"),
              "/usr/lib/oskra/resources/sidecar/oskra-mcp");
}

}  // namespace
}  // namespace oskra
