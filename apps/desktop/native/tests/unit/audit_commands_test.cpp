// The audit and history commands against a canned service: the body each one sends, and the
// reply or failure it hands back.
#include <gtest/gtest.h>

#include "service_commands_fixture.hpp"

namespace oskra {
namespace {

using nlohmann::json;

// Inherits run, fail, server and sidecar from test::ServiceCommands; it adds nothing of its own.
class AuditCommands : public test::ServiceCommands {};

// Each case names a command, its arguments, and the path and exact body the server must see.
// Missing or null arguments take defaults such as tier 'fast', mode 'copy' and includePII false,
// and body keys come out sorted.
TEST_F(AuditCommands, EachSendsItsBodyWithDefaults) {
    struct Case {
        std::string command;
        json args;
        std::string path;
        std::string body;
    };
    // In the second case the includePii argument is the one read and gives true, so the includePII
    // key beside it has no effect. audit_start sends its request argument as the whole body
    // whatever its type. audit_run passes id through as null or as a number.
    const std::vector<Case> cases = {
        {"scan_history", json::object(), "/scan-history",
         R"({"includePII":false,"modules":[],"sinceDays":null,"tier":"fast"})"},
        {"scan_history",
         {{"includePii", true}, {"includePII", false}, {"sinceDays", 30}, {"modules", {"shell-history"}}},
         "/scan-history",
         R"({"includePII":true,"modules":["shell-history"],"sinceDays":30,"tier":"fast"})"},
        {"scan_history",
         {{"sinceDays", nullptr}, {"tier", nullptr}, {"includePii", nullptr}},
         "/scan-history",
         R"({"includePII":false,"modules":[],"sinceDays":null,"tier":"fast"})"},
        {"sanitize_history", {{"mode", nullptr}}, "/sanitize-history", R"({"mode":"copy","tier":"fast"})"},
        {"sanitize_history",
         {{"mode", "in-place"}, {"tier", "balanced"}},
         "/sanitize-history",
         R"({"mode":"in-place","tier":"balanced"})"},
        {"audit_latest", json::object(), "/audit-latest", "{}"},
        {"audit_rotate",
         {{"type", "github_token"}, {"rotated", true}},
         "/audit-rotate",
         R"({"rotated":true,"type":"github_token"})"},
        {"audit_modules", json::object(), "/audit-modules", "{}"},
        {"audit_jobs", json::object(), "/audit-jobs", "{}"},
        {"audit_runs", json::object(), "/audit-runs", "{}"},
        {"audit_cancel", {{"id", "job-1"}}, "/audit-cancel", R"({"id":"job-1"})"},
        {"audit_run", {{"id", nullptr}}, "/audit-run", R"({"id":null})"},
        {"audit_run", {{"id", 7}}, "/audit-run", R"({"id":7})"},
        {"audit_start",
         {{"request", {{"tier", "fast"}, {"modules", {"shell-history"}}}}},
         "/audit-start",
         R"({"modules":["shell-history"],"tier":"fast"})"},
        {"audit_start", {{"request", "text"}}, "/audit-start", R"("text")"},
        {"audit_start", {{"request", {1, 2}}}, "/audit-start", "[1,2]"},
        {"audit_start", {{"request", nullptr}}, "/audit-start", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.args.dump());
        // The reply's keys are out of order, and it is compared as parsed JSON, so the reply comes
        // back as a value rather than as text.
        server.route(c.path, {200, R"({"z":1,"a":[2]})"});
        EXPECT_EQ(run(c.command, c.args), json::parse(R"({"a":[2],"z":1})"));
        const auto seen = server.last();
        EXPECT_EQ(seen.path, c.path);
        EXPECT_EQ(seen.body, c.body);
        // Every request carries the fixture's service token as a bearer header.
        EXPECT_EQ(seen.headers.at("authorization"), "Bearer svc-token");
    }
}

// Argument errors stop a command before any request, so the server count stays 0. A 400 reply's
// error text is passed on as the failure. With no service token the listed commands fail with
// 'sidecar not ready'.
TEST_F(AuditCommands, RefusalsAndFailuresSendNothingOrPassTheTextOn) {
    EXPECT_EQ(run("audit_cancel", {{"id", 5}}),
              fail("invalid args `id` for command `audit_cancel`: invalid type: integer `5`, expected a string"));
    EXPECT_EQ(
        run("audit_rotate", {{"type", "jwt"}}),
        fail("invalid args `rotated` for command `audit_rotate`: command audit_rotate missing required key rotated"));
    EXPECT_EQ(server.requests(), 0);

    server.route("/audit-start", {400, R"({"error":"Add a folder to scan first."})"});
    EXPECT_EQ(run("audit_start", {{"request", json::object()}}), fail("Add a folder to scan first."));

    // Clearing the token makes these commands fail without contacting the server, as the unchanged
    // request count shows.
    sidecar->set_service_token(std::nullopt);
    const int before = server.requests();
    for (const char* name : {"audit_modules", "audit_jobs", "audit_runs", "audit_latest", "scan_history"})
        EXPECT_EQ(run(name, json::object()), fail("sidecar not ready")) << name;
    EXPECT_EQ(server.requests(), before);
}

}  // namespace
}  // namespace oskra
