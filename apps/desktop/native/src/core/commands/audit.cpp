// The secret audit and the AI-tool history commands: each fills in its defaults and hands the
// service's reply to the page unchanged. All the work happens in the service.
#include "core/commands/groups.hpp"
#include "core/service/loopback.hpp"

namespace oskra {
namespace {

// An absent optional integer is sent as JSON null rather than left out, so the service always sees
// the key.
json or_null(const std::optional<std::int64_t>& value) { return value ? json(*value) : json(nullptr); }

// Posts the body to the service over loopback and returns its reply, or its error, unchanged.
[[nodiscard]] Result<json> forward(CommandContext& ctx, const ServiceEndpoint& to, const json& body) {
    return post_json(*ctx.sidecar, to, body);
}

// Defaults: no day limit (null), tier "fast", an empty module list and PII off; the page's key
// includePii is sent to the service as includePII.
[[nodiscard]] Result<json> scan_history(CommandContext& ctx, const Args& args) {
    return forward(ctx, endpoint::kScanHistory,
                   json{{"sinceDays", or_null(args.opt_integer("sinceDays"))},
                        {"tier", args.opt_text("tier").value_or("fast")},
                        {"modules", args.opt_texts("modules").value_or(std::vector<std::string>{})},
                        {"includePII", args.opt_boolean("includePii").value_or(false)}});
}

// Mode defaults to "copy" and tier to "fast".
[[nodiscard]] Result<json> sanitize_history(CommandContext& ctx, const Args& args) {
    return forward(
        ctx, endpoint::kSanitizeHistory,
        json{{"mode", args.opt_text("mode").value_or("copy")}, {"tier", args.opt_text("tier").value_or("fast")}});
}

// Both arguments are required and go to the service under the same keys.
[[nodiscard]] Result<json> audit_rotate(CommandContext& ctx, const Args& args) {
    return forward(ctx, endpoint::kAuditRotate,
                   json{{"type", args.text("type")}, {"rotated", args.boolean("rotated")}});
}

// The page's request object is forwarded as it stands, with no defaults added.
[[nodiscard]] Result<json> audit_start(CommandContext& ctx, const Args& args) {
    return forward(ctx, endpoint::kAuditStart, args.any("request"));
}

// The id is text here, while audit_run takes an integer id.
[[nodiscard]] Result<json> audit_cancel(CommandContext& ctx, const Args& args) {
    return forward(ctx, endpoint::kAuditCancel, json{{"id", args.text("id")}});
}

// A missing id is sent as null.
[[nodiscard]] Result<json> audit_run(CommandContext& ctx, const Args& args) {
    return forward(ctx, endpoint::kAuditRun, json{{"id", or_null(args.opt_integer("id"))}});
}

// The commands whose request is an empty object.
Handler empty_body(const ServiceEndpoint& to) {
    // The endpoint is captured by reference, so the one passed in must live as long as the
    // registered handler.
    return [&to](CommandContext& ctx, const Args&) { return forward(ctx, to, json::object()); };
}

}  // namespace

// Every audit command is registered as Async, so each service round trip runs on the worker pool
// instead of the event loop.
void register_audit_commands(Registry& registry) {
    registry.add({"scan_history",
                  Runs::Async,
                  {{"sinceDays", ArgType::Integer, Presence::Optional},
                   {"tier", ArgType::Text, Presence::Optional},
                   {"modules", ArgType::TextList, Presence::Optional},
                   {"includePii", ArgType::Boolean, Presence::Optional}},
                  scan_history});
    registry.add({"sanitize_history",
                  Runs::Async,
                  {{"mode", ArgType::Text, Presence::Optional}, {"tier", ArgType::Text, Presence::Optional}},
                  sanitize_history});
    // audit_latest, audit_modules, audit_jobs and audit_runs take no arguments and send an empty
    // object.
    registry.add({"audit_latest", Runs::Async, {}, empty_body(endpoint::kAuditLatest)});
    registry.add({"audit_rotate", Runs::Async, {{"type", ArgType::Text}, {"rotated", ArgType::Boolean}}, audit_rotate});
    registry.add({"audit_modules", Runs::Async, {}, empty_body(endpoint::kAuditModules)});
    registry.add({"audit_start", Runs::Async, {{"request", ArgType::Any}}, audit_start});
    registry.add({"audit_jobs", Runs::Async, {}, empty_body(endpoint::kAuditJobs)});
    registry.add({"audit_cancel", Runs::Async, {{"id", ArgType::Text}}, audit_cancel});
    registry.add({"audit_runs", Runs::Async, {}, empty_body(endpoint::kAuditRuns)});
    registry.add({"audit_run", Runs::Async, {{"id", ArgType::Integer, Presence::Optional}}, audit_run});
}

}  // namespace oskra
