// The usage report and the protection receipt, written to a folder the user picks.
#include "core/report/report.hpp"
#include "core/commands/groups.hpp"

namespace oskra {

namespace {

// includeTraces is optional, so an absent or null value reaches here as nullopt and becomes false;
// dest has already been checked as text.
[[nodiscard]] Result<json> export_report_command(CommandContext& ctx, const Args& args) {
    return export_report(ctx.sidecar->dir(), args.text("dest"), args.opt_boolean("includeTraces").value_or(false));
}

[[nodiscard]] Result<json> export_receipt_command(CommandContext& ctx, const Args& args) {
    // stats is a required Any, so it may be null or any JSON shape, and it is passed on unchanged.
    return export_receipt(ctx.sidecar->dir(), args.text("dest"), args.any("stats"));
}

}  // namespace

void register_report_commands(Registry& registry) {
    registry.add({"export_report",
                  Runs::Sync,
                  {{"dest", ArgType::Text}, {"includeTraces", ArgType::Boolean, Presence::Optional}},
                  export_report_command});
    registry.add(
        {"export_receipt", Runs::Sync, {{"dest", ArgType::Text}, {"stats", ArgType::Any}}, export_receipt_command});
}

}  // namespace oskra
