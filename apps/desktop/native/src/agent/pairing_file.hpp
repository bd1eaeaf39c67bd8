#pragma once
// The pairing file ~/.oskra/mcp.json: how the MCP server command finds the service, which token it
// presents and which agent options apply. It holds the agent token, so it is owner-only from its
// first byte.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace oskra::agent {

struct Scope {
    std::vector<std::string> ignore;
};

struct PairingFile {
    std::uint8_t version = 1;
    std::uint16_t port = 0;
    std::string token;
    std::string unmask_mode;
    std::string prompt_guard;
    Scope scope;
};

// The options come from the settings object through the readers in agent/options.hpp.
PairingFile pairing_for(std::uint16_t port, const std::string& token, const nlohmann::json& settings);
// The file's exact bytes: two-space pretty JSON, keys in declared order, no final line feed.
std::string serialize(const PairingFile& pairing);

// Writes the pairing file anew and returns its path, or the failure text.
[[nodiscard]] Result<std::filesystem::path> write(std::uint16_t port, const std::string& token,
                                                  const nlohmann::json& settings);
// Deletes the pairing file; every failure, a missing file included, is ignored.
void remove();

}  // namespace oskra::agent
