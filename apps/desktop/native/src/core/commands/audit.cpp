// The secret audit and the AI-tool history commands: each fills in its defaults and hands the
// service's reply to the page unchanged. All the work happens in the service.
#include "core/commands/groups.hpp"
#include "core/service/loopback.hpp"

namespace oskra {
namespace {

json or_null(const std::optional<std::int64_t>& value) { return value ? json(*value) : json(nullptr); }

Result<json> forward(CommandContext& ctx, const char* path, const json& body) {
    return post_json(*ctx.sidecar, path, body);
}

Result<json> scan_history(CommandContext& ctx, const Args& args) {
    return forward(ctx, "/scan-history",
                   json{{"sinceDays", or_null(args.opt_integer("sinceDays"))},
                        {"tier", args.opt_text("tier").value_or("fast")},
                        {"modules", args.opt_texts("modules").value_or(std::vector<std::string>{})},
                        {"includePII", args.opt_boolean("includePii").value_or(false)}});
}

Result<json> sanitize_history(CommandContext& ctx, const Args& args) {
    return forward(
        ctx, "/sanitize-history",
        json{{"mode", args.opt_text("mode").value_or("copy")}, {"tier", args.opt_text("tier").value_or("fast")}});
}

Result<json> audit_rotate(CommandContext& ctx, const Args& args) {
    return forward(ctx, "/audit-rotate", json{{"type", args.text("type")}, {"rotated", args.boolean("rotated")}});
}

Result<json> audit_start(CommandContext& ctx, const Args& args) {
    return forward(ctx, "/audit-start", args.any("request"));
}

Result<json> audit_cancel(CommandContext& ctx, const Args& args) {
    return forward(ctx, "/audit-cancel", json{{"id", args.text("id")}});
}

Result<json> audit_run(CommandContext& ctx, const Args& args) {
    return forward(ctx, "/audit-run", json{{"id", or_null(args.opt_integer("id"))}});
}

// The commands whose request is an empty object.
Handler empty_body(const char* path) {
    return [path](CommandContext& ctx, const Args&) { return forward(ctx, path, json::object()); };
}

}  // namespace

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
    registry.add({"audit_latest", Runs::Async, {}, empty_body("/audit-latest")});
    registry.add({"audit_rotate", Runs::Async, {{"type", ArgType::Text}, {"rotated", ArgType::Boolean}}, audit_rotate});
    registry.add({"audit_modules", Runs::Async, {}, empty_body("/audit-modules")});
    registry.add({"audit_start", Runs::Async, {{"request", ArgType::Any}}, audit_start});
    registry.add({"audit_jobs", Runs::Async, {}, empty_body("/audit-jobs")});
    registry.add({"audit_cancel", Runs::Async, {{"id", ArgType::Text}}, audit_cancel});
    registry.add({"audit_runs", Runs::Async, {}, empty_body("/audit-runs")});
    registry.add({"audit_run", Runs::Async, {{"id", ArgType::Integer, Presence::Optional}}, audit_run});
}

}  // namespace oskra
