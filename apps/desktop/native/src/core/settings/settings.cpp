#include "core/settings/settings.hpp"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/codec/json_text.hpp"
#include "base/fs/create_dirs.hpp"
#include "base/fs/os_error.hpp"
#include "base/fs/read_file.hpp"
#include "base/fs/replace_file.hpp"
#include "base/result.hpp"
#include "base/text/utf8.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/random.hpp"

namespace oskra {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Far above any settings object the program writes; a larger file is damaged, not settings.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// Every read-modify-write of the file runs under this lock, so two commands on different threads
// never rewrite the file from the same stale read and drop each other's key.
std::mutex& settings_mutex() {
    static std::mutex mu;
    return mu;
}

fs::path settings_path(const std::string& data_dir) { return data_path(data_dir, "oskra-settings.json"); }

json load_unlocked(const std::string& data_dir) {
    // A link is followed, as a change writes through it; what it leads to must be a regular file.
    const auto text =
        read_regular_file(settings_path(data_dir).string(), {.follow_links = true, .max_bytes = kMaxSettingsBytes});
    if (!text || !is_valid_utf8(*text)) return json::object();
    json value = parse_json_text(*text);
    if (!value.is_object()) return json::object();
    return value;
}

// The file a change replaces: the settings path itself, or the end of the chain of links that
// starts there, so that a link the user made survives. Fails when a link leads to something
// other than a regular file or to nothing that can be resolved.
[[nodiscard]] Result<fs::path> write_target(const fs::path& path) {
    fs::path target = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT) return target;  // the write creates it
            return fail(os_error_text(errno));
        }
        if (!S_ISLNK(st.st_mode)) {
            if (hop > 0 && !S_ISREG(st.st_mode))
                return fail(fmt::format("{} is not a regular file", path_text(target)));
            return target;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return fail(os_error_text(ec.value()));
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return fail(os_error_text(ELOOP));
}

// The file is replaced whole (replace_file.hpp): a crash or a full disk leaves either the old file
// or the new one, never a truncated one. The new file is owner-only from its first byte.
void write_unlocked(const std::string& data_dir, const json& settings) {
    create_dirs(data_dir, kOwnerOnlyDir);
    const auto target = write_target(settings_path(data_dir));
    if (!target) {
        log_line(data_dir, fmt::format("[oskra-desktop] settings not written: the link {} leads nowhere usable: {}",
                                       path_text(settings_path(data_dir)), target.error()));
        return;
    }
    (void)replace_file(*target, compact_json(settings), {.mode = kOwnerOnlyFile});
}

bool stored_bool(const json& settings, const char* key, bool fallback) {
    const auto it = settings.find(key);
    return it != settings.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

const std::string* stored_text(const json& settings, const char* key) {
    const auto it = settings.find(key);
    return it != settings.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

bool is_update_check_mode(const std::string& mode) {
    return mode == "daily" || mode == "weekly" || mode == "launch" || mode == "never";
}

json load_settings(const std::string& data_dir) {
    std::lock_guard lock(settings_mutex());
    return load_unlocked(data_dir);
}

void update_setting(const std::string& data_dir, const std::string& key, const json& value) {
    std::lock_guard lock(settings_mutex());
    json settings = load_unlocked(data_dir);
    settings[key] = value;
    write_unlocked(data_dir, settings);
}

std::string install_id(const std::string& data_dir) {
    // Held across the read and the write so that two first uses agree on one id.
    std::lock_guard lock(settings_mutex());
    json settings = load_unlocked(data_dir);
    if (const std::string* id = stored_text(settings, settings_key::kInstallId)) return *id;
    std::uint8_t bytes[16] = {};
    (void)random_bytes(bytes);
    std::string id;
    for (auto b : bytes) id += fmt::format("{:02x}", b);
    settings[settings_key::kInstallId] = id;
    write_unlocked(data_dir, settings);
    return id;
}

SettingsRecord read_settings(const json& settings) {
    SettingsRecord record;
    if (!settings.is_object()) return record;
    record.persist_mappings = stored_bool(settings, settings_key::kPersistMappings, true);
    record.dev_mode = stored_bool(settings, settings_key::kDevMode, false);
    if (auto it = settings.find(settings_key::kCountries); it != settings.end() && it->is_array())
        for (const auto& item : *it)
            if (item.is_string()) record.countries.push_back(item.get<std::string>());
    if (const std::string* level = stored_text(settings, settings_key::kIntensity)) record.intensity = *level;
    record.menubar_only = stored_bool(settings, settings_key::kMenubarOnly, false);
    if (const std::string* mode = stored_text(settings, settings_key::kUpdateCheck);
        mode && is_update_check_mode(*mode))
        record.update_check = *mode;
    record.agent_surface = stored_bool(settings, settings_key::kAgentSurface, false);
    record.agent_unmask_mode = agent::unmask_mode(settings);
    record.agent_prompt_guard = agent::prompt_guard(settings);
    record.agent_ignore = agent::ignore_list(settings);
    return record;
}

SettingsRecord load_settings_record(const std::string& data_dir) { return read_settings(load_settings(data_dir)); }

std::vector<std::string> load_countries_setting(const std::string& data_dir) {
    return load_settings_record(data_dir).countries;
}

std::string load_intensity_setting(const std::string& data_dir) { return load_settings_record(data_dir).intensity; }

bool load_dev_mode(const std::string& data_dir) { return load_settings_record(data_dir).dev_mode; }

}  // namespace oskra
