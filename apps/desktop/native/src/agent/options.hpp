#pragma once
// The three agent options as the settings object holds them, each with its default. A value of
// the wrong type or outside the accepted words reads as the default; nothing here fails.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace oskra::agent {

// The agent's keys in the settings object.
inline constexpr const char* kUnmaskModeKey = "agentUnmaskMode";
inline constexpr const char* kPromptGuardKey = "agentPromptGuard";
inline constexpr const char* kIgnoreKey = "agentIgnore";

// agentUnmaskMode: "full", "receipt" or "local" (default).
std::string unmask_mode(const nlohmann::json& settings);
// agentPromptGuard: "off" (default), "warn" or "block".
std::string prompt_guard(const nlohmann::json& settings);
// agentIgnore: its string items trimmed of Unicode white space, blanks dropped, in order; the four
// default patterns when that leaves nothing.
std::vector<std::string> ignore_list(const nlohmann::json& settings);

std::vector<std::string> default_ignore_list();

}  // namespace oskra::agent
