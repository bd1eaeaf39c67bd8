#pragma once
// The one picture of the agent surface that the Settings view shows, rebuilt at every call from
// the settings file, the home folder, the resource folder and the shared state. Only reads.
#include <nlohmann/json.hpp>

#include "core/host/app_handle.hpp"
#include "core/service/sidecar.hpp"

namespace oskra {

// Twelve keys, sorted: configPath, enabled, ignore, mcpAvailable, mcpCommand, paired,
// pluginAvailable, pluginInstalled, pluginPath, port, promptGuard, unmaskMode. `app` may be null
// (no shell).
nlohmann::json agent_status_json(const Sidecar& sidecar, const AppHandle* app);

// Where AI tools are told to find the MCP server command when the program carries none.
inline constexpr const char* kInstalledMcpCommand = "/usr/lib/oskra/resources/sidecar/oskra-mcp";

}  // namespace oskra
