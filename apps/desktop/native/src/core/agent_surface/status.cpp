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

// The MCP server command of the program that runs, as AI tools are to start it: the resource
// folder's (an installed or staged program); else, for a program that runs from its build tree
// (no service in a resource folder, as the data paths find it), the source tree's; else where the
// package installs it.
std::filesystem::path mcp_command(const AppHandle* app) {
    const auto res = resources(app);
    if (res) {
        const auto candidate = agent::join(agent::join(*res, "sidecar"), "oskra-mcp");
        // Through the `current` link when an update runs, so AI tools keep a path later updates keep.
        if (entry_exists(candidate)) return stable_install_path(candidate);
    }
    if (!res || !entry_exists(*res / "sidecar" / "dist" / "server.js")) {
        const auto built =
            std::filesystem::path(OSKRA_NATIVE_DIR "/../../../packages/mcp/oskra-mcp").lexically_normal();
        if (entry_exists(built)) return built;
    }
    return kInstalledMcpCommand;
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

    const auto mcp = mcp_command(app);
    status["mcpCommand"] = path_text(mcp);
    // Whether AI tools will find that command: a program without one cannot be paired with them.
    status["mcpAvailable"] = entry_exists(mcp);

    const auto plugin = agent::plugin_dir();
    status["pluginInstalled"] = entry_exists(agent::join(agent::join(plugin, ".claude-plugin"), "plugin.json"));
    status["pluginPath"] = path_text(plugin);
    status["pluginAvailable"] = agent::plugin_source(resources(app)).has_value();
    status["port"] = sidecar.port;
    return status;
}

}  // namespace oskra
