#include "core/agent_surface/status.hpp"

#include <sys/stat.h>

#include "agent/locations.hpp"
#include "agent/options.hpp"
#include "base/text/utf8.hpp"
#include "core/settings/settings.hpp"
#include "core/updater/install.hpp"

namespace oskra {

namespace {

bool entry_exists(const std::filesystem::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::filesystem::path> resources(const AppHandle* app) {
    return app ? app->resource_dir() : std::nullopt;
}

}  // namespace

nlohmann::json agent_status_json(const Sidecar& sidecar, const AppHandle* app) {
    const SettingsRecord settings = load_settings_record(sidecar.dir());
    nlohmann::json status = nlohmann::json::object();

    status["enabled"] = settings.agent_surface;

    const auto config = agent::config_path();
    status["paired"] = entry_exists(config);
    status["unmaskMode"] = settings.agent_unmask_mode;
    status["promptGuard"] = settings.agent_prompt_guard;
    status["ignore"] = settings.agent_ignore;
    status["configPath"] = path_text(config);

    std::string mcp = kInstalledMcpCommand;
    if (auto res = resources(app)) {
        const auto candidate = agent::join(agent::join(*res, "sidecar"), "oskra-mcp");
        // Through the `current` link when an update runs, so AI tools keep a path later updates keep.
        if (entry_exists(candidate)) mcp = path_text(stable_install_path(candidate));
    }
    status["mcpCommand"] = mcp;

    const auto plugin = agent::plugin_dir();
    status["pluginInstalled"] = entry_exists(agent::join(agent::join(plugin, ".claude-plugin"), "plugin.json"));
    status["pluginPath"] = path_text(plugin);
    status["pluginAvailable"] = agent::plugin_source(resources(app)).has_value();
    status["port"] = sidecar.port;
    return status;
}

}  // namespace oskra
