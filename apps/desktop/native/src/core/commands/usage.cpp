/*
 * Two synchronous commands over the usage log kept in the data folder: record_event stores the
 * metrics with an optional trace, and protection_stats returns what is computed from the stored
 * records.
 */
#include "core/commands/groups.hpp"
#include "core/usage/usage_log.hpp"

namespace oskra {

namespace {

[[nodiscard]] Result<json> record_event_command(CommandContext& ctx, const Args& args) {
    std::optional<json> trace;
    // The trace is passed only when the caller sent one, so a missing trace reaches record_event
    // as an empty optional rather than as a JSON value.
    if (args.has("trace")) trace = args.any("trace");
    record_event(ctx.sidecar->dir(), args.any("metrics"), std::move(trace));
    return nullptr;
}

[[nodiscard]] Result<json> protection_stats_command(CommandContext& ctx, const Args&) {
    return protection_stats(ctx.sidecar->dir());
}

}  // namespace

void register_usage_commands(Registry& registry) {
    registry.add({"record_event",
                  Runs::Sync,
                  {{"metrics", ArgType::Any}, {"trace", ArgType::Any, Presence::Optional}},
                  record_event_command});
    registry.add({"protection_stats", Runs::Sync, {}, protection_stats_command});
}

}  // namespace oskra
