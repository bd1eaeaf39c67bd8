// The loopback bridge and the commands built on it, against a canned local HTTP server.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/commands/registry.hpp"
#include "core/service/loopback.hpp"
#include "fake_loopback_service.hpp"
#include "test_support.hpp"

namespace oskra {
// Declared here so that SetUp can fill the fixture's own registry with the commands that run()
// looks up by name: mask, unmask, status and self_test.
void register_service_commands(Registry& registry);

namespace {

using nlohmann::json;
using test::CannedReply;
using test::FakeLoopbackService;
using test::slurp;
using test::TempDir;

// Gives a port that a listener held a moment ago and has since released, so a connection to it is
// expected to be refused.
std::uint16_t unused_port() {
    FakeLoopbackService probe;  // bound, then closed again when it goes out of scope
    return probe.port();
}

// Each test gets its own fake server, its own temporary folders and a sidecar aimed at that
// server's port, with the token set, so the commands reach the server unless a test clears the
// token.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        sidecar = std::make_shared<Sidecar>("bridge", "agent", server.port());
        // The log and the settings file that the tests read and write live in this folder.
        sidecar->set_dir(dir.str());
        sidecar->set_lite(lite.str());
        // RequestCarriesBearerAndCompactJson expects this exact value in the Authorization header.
        sidecar->set_service_token("svc-token");
        register_service_commands(registry);
        // The context shares the fixture's sidecar, so a later set_service_token or
        // set_start_failure in a test is seen by every handler that run() calls.
        ctx.sidecar = sidecar;
    }
    // Wraps the arguments in Args and calls the handler registered under name.
    [[nodiscard]] Result<json> run(const std::string& name, json args = json::object()) {
        return registry.find(name)->handler(ctx, Args(std::move(args)));
    }

    FakeLoopbackService server;
    TempDir dir, lite;
    std::shared_ptr<Sidecar> sidecar;
    Registry registry;
    CommandContext ctx;
};

// In these cases a 2xx reply yields its parsed body, whatever its JSON type. An empty or truncated
// body is a decoding error. A 4xx or 5xx reply whose object carries a string "error" member yields
// that text, even an empty one. A non-string or missing "error", or a non-object body, gives
// "request failed", while a non-JSON error body is again a decoding error. The 302 is not
// followed, so its empty body fails to decode.
TEST_F(Bridge, ReplyStatusAndBodyDecideTheResult) {
    struct Case {
        CannedReply reply;
        Result<json> expected;
    };
    const std::vector<Case> cases = {
        {{200, R"({"text":"ok","b":1,"a":2})"}, json{{"a", 2}, {"b", 1}, {"text", "ok"}}},
        {{201, "null"}, json(nullptr)},
        {{200, "[1,2]"}, json{1, 2}},
        {{202, "7"}, json(7)},
        {{200, ""}, fail("error decoding response body")},
        {{200, "{\"a\":"}, fail("error decoding response body")},
        {{400, R"({"error":"text too long"})"}, fail("text too long")},
        {{400, R"({"error":""})"}, fail("")},
        {{500, R"({"error":42})"}, fail("request failed")},
        {{404, "{}"}, fail("request failed")},
        {{500, "[\"error\"]"}, fail("request failed")},
        {{500, "<html>oops</html>"}, fail("error decoding response body")},
        {{302, "", "Location: http://127.0.0.1:1/elsewhere\r\n"}, fail("error decoding response body")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body);
        // The route is overwritten on each pass, so every case answers the same path.
        server.route("/mask", c.reply);
        EXPECT_EQ(post_json(*sidecar, endpoint::kMask, json{{"text", "x"}}), c.expected);
    }
}

TEST_F(Bridge, RequestCarriesBearerAndCompactJson) {
    server.route("/unmask", {200, R"({"text":"ok"})"});
    ASSERT_TRUE(post_json(*sidecar, endpoint::kUnmask, json{{"text", "é ⟦X_1⟧"}, {"mappingId", "m"}}));
    const auto seen = server.last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/unmask");
    EXPECT_EQ(seen.headers.at("authorization"), "Bearer svc-token");
    EXPECT_EQ(seen.headers.at("content-type"), "application/json");
    // No "Expect" header is sent, so the body goes out without waiting for a 100-continue reply.
    EXPECT_EQ(seen.headers.count("expect"), 0u);
    // The body is compact JSON with its keys in sorted order: mappingId comes before text even
    // though the call listed text first.
    EXPECT_EQ(seen.body, R"({"mappingId":"m","text":"é ⟦X_1⟧"})");
}

// Without a token, the bridge and every command that needs it fail with the same message before
// any connection is made.
TEST_F(Bridge, NoTokenMeansNoRequest) {
    sidecar->set_service_token(std::nullopt);
    EXPECT_EQ(post_json(*sidecar, endpoint::kMask, json::object()), fail("sidecar not ready"));
    EXPECT_EQ(run("mask", {{"text", "a"}}), fail("sidecar not ready"));
    EXPECT_EQ(run("unmask", {{"text", "a"}, {"mappingId", "m"}}), fail("sidecar not ready"));
    EXPECT_EQ(run("self_test"), fail("sidecar not ready"));
    // The server counts zero requests, which shows that none was attempted.
    EXPECT_EQ(server.requests(), 0);
}

TEST(BridgeTransport, RefusedConnectionNamesTheUrl) {
    const std::uint16_t port = unused_port();
    Sidecar sidecar("b", "a", port);
    sidecar.set_service_token("t");
    EXPECT_EQ(post_json(sidecar, endpoint::kMask, json::object()),
              fail(fmt::format("error sending request for url (http://127.0.0.1:{}/mask)", port)));
    // A health probe that cannot connect reports an empty tier instead of failing.
    EXPECT_EQ(service_health(port).tier, "");
}

// Both proxy variables point at a port that refuses connections, so the request succeeds only
// because the bridge connects straight to 127.0.0.1.
TEST_F(Bridge, ProxyVariablesAreIgnored) {
    test::ScopedEnv http_proxy("http_proxy", "http://127.0.0.1:1");
    test::ScopedEnv all_proxy("ALL_PROXY", "http://127.0.0.1:1");
    server.route("/mask", {200, "{}"});
    EXPECT_EQ(post_json(*sidecar, endpoint::kMask, json::object()), json::object());
}

TEST_F(Bridge, StatusReadsTierWithoutTokenAndLogsEveryCall) {
    sidecar->set_service_token(std::nullopt);
    // The 503 status does not hide the tier: status reads the body whatever the code, and needs no
    // token to do so.
    server.route("/health", {503, R"({"tier":"full"})"});
    auto status = run("status");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (json{{"ready", false},
                             {"tier", "full"},
                             {"modelInstalled", true},
                             {"intensity", "high"},
                             {"effectiveIntensity", "standard"},
                             {"liteReady", false},
                             {"ocrInstalled", false}}));
    // The health request carries no Authorization header.
    EXPECT_EQ(server.last().headers.count("authorization"), 0u);

    // With a token present, ready becomes true. A body that is not JSON gives an empty tier and
    // modelInstalled false.
    server.route("/health", {200, "not json"});
    sidecar->set_service_token("t");
    status = run("status");
    EXPECT_EQ((*status)["ready"], true);
    EXPECT_EQ((*status)["tier"], "");
    EXPECT_EQ((*status)["modelInstalled"], false);
    // Each status call appends its own line, so the log holds both the first call (installed=true)
    // and the second (installed=false).
    const std::string log = slurp(dir / "oskra-desktop.log");
    EXPECT_NE(log.find("[oskra-desktop] status: ready=false tier=\"full\" model_present=false installed=true\n"),
              std::string::npos);
    EXPECT_NE(log.find("[oskra-desktop] status: ready=true tier=\"\" model_present=false installed=false\n"),
              std::string::npos);
}

// A start failure outranks any problem the health body reports. A health problem is passed on only
// when it is a non-empty string. The reply has 7 members, or 8 when "problem" is present.
TEST_F(Bridge, StatusSaysWhatKeepsTheServiceFromWorking) {
    struct Case {
        const char* name;
        std::optional<std::string> start_failure;
        std::string health;
        std::optional<std::string> problem;  // nullopt: the member is absent
    };
    const std::string store = "mapping store cannot be written (EROFS: the data folder is read-only)";
    const std::vector<Case> cases = {
        {"nothing wrong", std::nullopt, R"({"tier":"regex"})", std::nullopt},
        {"the service's own problem", std::nullopt, json{{"tier", "regex"}, {"problem", store}}.dump(), store},
        {"a problem that is not text", std::nullopt, R"({"tier":"regex","problem":7})", std::nullopt},
        {"an empty problem", std::nullopt, R"({"tier":"regex","problem":""})", std::nullopt},
        {"a start that keeps failing, with nothing answering", "cannot be started", "not json", "cannot be started"},
        {"a start failure comes first", "cannot be started", json{{"problem", store}}.dump(), "cannot be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on each pass, so a failure from one case never carries over to the next.
        sidecar->set_start_failure(c.start_failure);
        server.route("/health", {200, c.health});
        const auto status = run("status");
        ASSERT_TRUE(status);
        if (c.problem) EXPECT_EQ(status->value("problem", json()), *c.problem);
        else EXPECT_FALSE(status->contains("problem"));
        EXPECT_EQ(status->size(), c.problem ? 8u : 7u);
    }
}

// mask forwards only the keys it was given, empty values included. It adds includeSpans:true only
// when the settings hold devMode as the JSON boolean true: the string "true" and the number 1 do
// not count.
TEST_F(Bridge, MaskSendsOnlyGivenKeysAndSpansInDeveloperMode) {
    server.route("/mask", {200, R"({"text":"⟦PERSON_1⟧","mappingId":"m1","counts":{"person":1}})"});
    auto reply = run("mask", {{"text", "Ana"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["mappingId"], "m1");
    EXPECT_EQ(server.last().body, R"({"text":"Ana"})");

    EXPECT_TRUE(run("mask", {{"text", ""}, {"mappingId", ""}, {"policy", {{"default", "REDACT"}}}}));
    EXPECT_EQ(server.last().body, R"({"mappingId":"","policy":{"default":"REDACT"},"text":""})");

    for (const char* stored : {R"({"devMode":"true"})", R"({"devMode":1})"}) {
        // The settings file is rewritten between calls and the next body follows it, so each call
        // consults the file afresh.
        test::write_file(dir / "oskra-settings.json", stored);
        EXPECT_TRUE(run("mask", {{"text", "a"}}));
        EXPECT_EQ(server.last().body, R"({"text":"a"})") << stored;
    }
    test::write_file(dir / "oskra-settings.json", R"({"devMode":true})");
    EXPECT_TRUE(run("mask", {{"text", "a"}}));
    EXPECT_EQ(server.last().body, R"({"includeSpans":true,"text":"a"})");
    // self_test sends no includeSpans even in developer mode.
    EXPECT_TRUE(run("self_test"));
    EXPECT_EQ(json::parse(server.last().body).count("includeSpans"), 0u);
}

// unmask passes "restored" on only when it is a number, even 0, and drops it otherwise. A missing
// text becomes "" and a negative unrestored becomes 0. The log records only lengths and counts.
// For example, "⟦PERSON_1⟧ y ⟦PERSON_2⟧" is 31 bytes, because each bracket is 3 UTF-8 bytes
// (14+3+14), and it holds two placeholders. "Ana Pérez" is 10 bytes, because é takes two.
TEST_F(Bridge, UnmaskReturnsTextAndWhatWasLeftAndLogsOnlyCounts) {
    server.route("/unmask", {200, R"({"text":"Ana Pérez","unrestored":0,"restored":2})"});
    EXPECT_EQ(run("unmask", {{"text", "⟦PERSON_1⟧ y ⟦PERSON_2⟧"}, {"mappingId", "m\"1"}}),
              json({{"text", "Ana Pérez"}, {"unrestored", 0}, {"restored", 2}}));
    // Nothing of the mapping in the text: the page must hear it.
    server.route("/unmask", {200, R"({"text":"x","unrestored":0,"restored":0})"});
    EXPECT_EQ(run("unmask", {{"text", "x"}, {"mappingId", "m"}}),
              json({{"text", "x"}, {"unrestored", 0}, {"restored", 0}}));
    server.route("/unmask", {200, R"({"text":"Ana ⟦PERSON_9⟧","unrestored":1})"});
    EXPECT_EQ(run("unmask", {{"text", "x"}, {"mappingId", "m"}}),
              json({{"text", "Ana ⟦PERSON_9⟧"}, {"unrestored", 1}}));
    server.route("/unmask", {200, R"({"restored":true,"unrestored":-2})"});
    EXPECT_EQ(run("unmask", {{"text", "x"}, {"mappingId", "m2"}}), json({{"text", ""}, {"unrestored", 0}}));
    const std::string log = slurp(dir / "oskra-desktop.log");
    // The mappingId is logged quoted, with its inner quote escaped.
    EXPECT_NE(log.find("[oskra-desktop] unmask mappingId=\"m\\\"1\" in_len=31 in_glyphs=2 out_len=10 out_glyphs=0\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[oskra-desktop] unmask mappingId=\"m2\" in_len=1 in_glyphs=0 out_len=0 out_glyphs=0\n"),
              std::string::npos);
    // No restored text reaches the log.
    EXPECT_EQ(log.find("Ana"), std::string::npos);
}

// found adds up only counts that are whole and non-negative. In the second case 2.5, -1 and "3"
// are skipped and x:2 counts, which gives 2. A reply with no counts gives 0, and ok is simply
// found > 0.
TEST_F(Bridge, SelfTestSumsWholeNonNegativeCounts) {
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {R"({"text":"m","counts":{"person":1,"email":1,"dni_nif":1,"phone":1}})", 4},
        {R"({"text":"m","counts":{"person":2.5,"email":-1,"phone":"3","x":2}})", 2},
        {R"({"text":"m"})", 0},
        {R"({"text":7,"counts":{"person":0}})", 0},
    };
    for (const auto& [body, found] : cases) {
        SCOPED_TRACE(body);
        server.route("/mask", {200, body});
        auto result = run("self_test");
        ASSERT_TRUE(result);
        EXPECT_EQ((*result)["found"], found);
        EXPECT_EQ((*result)["ok"], found > 0);
        EXPECT_EQ((*result)["port"], server.port());
        // The sample is a fixed 74-byte text and is the only thing sent: the request body is
        // exactly {"text": sample}.
        EXPECT_EQ((*result)["sample"].get<std::string>().size(), 74u);
        EXPECT_EQ(json::parse(server.last().body), (json{{"text", (*result)["sample"]}}));
    }
    // The route still holds the last case, whose text is the number 7, so masked comes back as "".
    EXPECT_EQ((*run("self_test"))["masked"], "");
}

}  // namespace
}  // namespace oskra
