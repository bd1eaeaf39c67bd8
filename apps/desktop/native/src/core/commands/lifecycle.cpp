// Commands that drop what the application holds or restart it.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "core/commands/groups.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/service/restart.hpp"
#include "core/service/shutdown.hpp"
#include "core/settings/settings.hpp"
#include "core/store/secret_store.hpp"

namespace oskra {
namespace {

// The service renames a store it cannot open to mappings.enc.unreadable-<time>-<random> instead of
// overwriting it, and keeps it only until the user forgets the mappings. Whatever stood at the
// store's path is removed with it, except a folder that still holds something.
void remove_set_aside_stores(const std::string& data_dir) {
    constexpr std::string_view kSetAside = "mappings.enc.unreadable-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->path().filename().string().starts_with(kSetAside)) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

[[nodiscard]] Result<json> forget_mappings(CommandContext& ctx, const Args&) {
    Sidecar& sidecar = *ctx.sidecar;
    const std::string data_dir = sidecar.dir();
    const std::string store = data_path(data_dir, "mappings.enc");
    std::remove(store.c_str());
    remove_set_aside_stores(data_dir);
    restart_service_wiping(sidecar, store);
    log_line(data_dir, "[oskra-desktop] mappings forgotten (disk wiped + sidecar bounced)");
    return json(nullptr);
}

[[nodiscard]] Result<json> factory_reset(CommandContext& ctx, const Args& args) {
    Sidecar& sidecar = *ctx.sidecar;
    const std::string data_dir = sidecar.dir();
    if (!load_settings_record(data_dir).dev_mode) return fail("factory reset requires developer mode");
    const bool include_models = args.boolean("includeModels");
    log_line(data_dir, fmt::format("[oskra-desktop] factory reset requested (include_models={})", include_models));

    // Waiting for the exit, not just signalling: a service still shutting down could write
    // mappings.enc or audit.db again after they were deleted below.
    shutdown_and_wait(sidecar);
    for (const char* name : {"oskra-settings.json", "mappings.enc", "mappings.enc.lock", "usage.jsonl",
                             "dev-trace.jsonl", "audit.db", "oskra-desktop.log"})
        std::remove(data_path(data_dir, name).c_str());
    remove_set_aside_stores(data_dir);
    if (include_models) {
        std::error_code ignored;
        std::filesystem::remove_all(data_path(data_dir, "models"), ignored);
        std::filesystem::remove_all(data_path(data_dir, "tesseract"), ignored);
    }
    for (const char* account : {"mapping-store-key", "bridge-token", "agent-token"}) (void)delete_secret(account);
    return json(nullptr);
}

[[nodiscard]] Result<json> relaunch_after_update(CommandContext& ctx, const Args&) {
    // The old service must be gone before the new process starts: it probes the same port for its
    // own service, and two services must never write the stores at once.
    stop_service_now(*ctx.sidecar);
    if (ctx.app) ctx.app->relaunch();
    return json(nullptr);
}

}  // namespace

void register_lifecycle_commands(Registry& registry) {
    registry.add({"forget_mappings", Runs::Sync, {}, forget_mappings});
    registry.add({"factory_reset", Runs::Sync, {{"includeModels", ArgType::Boolean}}, factory_reset});
    registry.add({"relaunch_after_update", Runs::Sync, {}, relaunch_after_update});
}

}  // namespace oskra
