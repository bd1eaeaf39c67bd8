#pragma once
// The settings file <data>/oskra-settings.json: one JSON object, read whole and rewritten whole.
// Every read-modify-write holds one process-wide lock, and writes go to a temporary file that is
// renamed over the old one, so concurrent commands never lose keys and a crash never empties it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/options.hpp"

namespace oskra {

// The keys of the settings file, so that no reader or writer spells one of its own.
namespace settings_key {
inline constexpr const char* kInstallId = "installId";
inline constexpr const char* kPersistMappings = "persistMappings";
inline constexpr const char* kDevMode = "devMode";
inline constexpr const char* kCountries = "countries";
inline constexpr const char* kIntensity = "intensity";
inline constexpr const char* kMenubarOnly = "menubarOnly";
inline constexpr const char* kUpdateCheck = "updateCheck";
inline constexpr const char* kAgentSurface = "agentSurface";
inline constexpr const char* kAgentUnmaskMode = agent::kUnmaskModeKey;
inline constexpr const char* kAgentPromptGuard = agent::kPromptGuardKey;
inline constexpr const char* kAgentIgnore = agent::kIgnoreKey;
}  // namespace settings_key

// The settings object read into the values the program acts on. A key that is absent or holds a
// value of another JSON type (a boolean stored as the text "true", say) takes its default.
struct SettingsRecord {
    bool persist_mappings = true;
    bool dev_mode = false;
    std::vector<std::string> countries;  // the string items, in order, unchanged
    std::string intensity = "high";      // as stored: checked where it is written and used
    bool menubar_only = false;
    std::string update_check = "launch";  // "daily", "weekly", "launch" or "never"
    bool agent_surface = false;
    std::string agent_unmask_mode = "local";
    std::string agent_prompt_guard = "off";
    std::vector<std::string> agent_ignore;  // the default patterns when none are stored
};

// The whole object; empty when the file is missing, unreadable, not UTF-8, not exactly one JSON
// object, or not a regular file of sane size (a FIFO, a device, a huge file), which is never
// waited on or read without bound.
nlohmann::json load_settings(const std::string& data_dir);
// Sets one top-level key and rewrites the file. An existing file keeps its permission bits; a
// link is written through to its target, and left alone, with a log line, when that target is
// not a regular file.
void update_setting(const std::string& data_dir, const std::string& key, const nlohmann::json& value);
std::string install_id(const std::string& data_dir);

// "daily", "weekly", "launch" or "never", exactly.
bool is_update_check_mode(const std::string& mode);

SettingsRecord read_settings(const nlohmann::json& settings);
// One read of the file, typed.
SettingsRecord load_settings_record(const std::string& data_dir);
std::vector<std::string> load_countries_setting(const std::string& data_dir);
std::string load_intensity_setting(const std::string& data_dir);
// Developer mode counts as on only when `devMode` is the JSON value true.
bool load_dev_mode(const std::string& data_dir);

}  // namespace oskra
