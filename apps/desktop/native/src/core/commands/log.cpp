#include "core/commands/groups.hpp"
#include "core/paths/paths.hpp"

namespace oskra {

namespace {

[[nodiscard]] Result<json> log_path(CommandContext& ctx, const Args&) {
    // Resolved afresh, like every caller outside the set-up hook; the shell handle is required.
    static const AppHandle kNoShell;
    const Paths paths = resolve_paths(ctx.app ? *ctx.app : kNoShell);
    return data_path(paths.data, "oskra-desktop.log");
}

}  // namespace

void register_log_commands(Registry& registry) { registry.add({"log_path", Runs::Sync, {}, log_path}); }

}  // namespace oskra
