#pragma once
// Where the agent surface keeps its files: the pairing file and the installed AI-tool plugin in
// the user's home folder, and the plugin source in the resource folder. Worked out afresh at
// every call; nothing here touches the disk except the one status query of plugin_source.
#include <filesystem>
#include <optional>

namespace oskra::agent {

// HOME when set and valid UTF-8 (empty counts as set), else USERPROFILE by the same test, else ".".
std::filesystem::path home_folder();
// <home>/.oskra/mcp.json
std::filesystem::path config_path();
// <home>/.claude/skills/oskra
std::filesystem::path plugin_dir();
// <resources>/plugin when <resources>/plugin/.claude-plugin/plugin.json exists (links followed).
std::optional<std::filesystem::path> plugin_source(std::optional<std::filesystem::path> resource_dir);

// Appends one component after a single "/", adding none when `base` is empty or ends in "/".
std::filesystem::path join(const std::filesystem::path& base, std::string_view component);

}  // namespace oskra::agent
