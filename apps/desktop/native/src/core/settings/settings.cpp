#include "core/settings/settings.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/codec/json_text.hpp"
#include "core/random.hpp"
#include "base/fs/create_dirs.hpp"
#include "base/fs/read_file.hpp"
#include "base/fs/write_all.hpp"
#include "base/text/utf8.hpp"
#include "core/paths/paths.hpp"

namespace oskra {

namespace {

using json = nlohmann::json;

// Every read-modify-write of the file runs under this lock, so two commands on different threads
// never rewrite the file from the same stale read and drop each other's key.
std::mutex& settings_mutex() {
    static std::mutex mu;
    return mu;
}

std::string settings_path(const std::string& data_dir) { return data_path(data_dir, "oskra-settings.json"); }

json load_unlocked(const std::string& data_dir) {
    auto text = read_file(settings_path(data_dir));
    if (!text || !is_valid_utf8(*text)) return json::object();
    json value = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return json::object();
    return value;
}

// Writes a sibling temporary file and renames it over the old one: a crash or a full disk
// leaves either the old file or the new one, never a truncated one.
void write_unlocked(const std::string& data_dir, const json& settings) {
    create_dirs(data_dir);
    static std::atomic<std::uint64_t> counter{0};
    const std::string path = settings_path(data_dir);
    const std::string tmp = fmt::format("{}.{}-{}.tmp", path, ::getpid(), counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const bool ok = write_all(fd, compact_json(settings)) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace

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
    if (auto it = settings.find("installId"); it != settings.end() && it->is_string())
        return it->get<std::string>();
    std::uint8_t bytes[16] = {};
    (void)random_bytes(bytes);
    std::string id;
    for (auto b : bytes) id += fmt::format("{:02x}", b);
    settings["installId"] = id;
    write_unlocked(data_dir, settings);
    return id;
}

std::vector<std::string> load_countries_setting(const std::string& data_dir) {
    const json settings = load_settings(data_dir);
    std::vector<std::string> out;
    if (auto it = settings.find("countries"); it != settings.end() && it->is_array())
        for (const auto& item : *it)
            if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

std::string load_intensity_setting(const std::string& data_dir) {
    const json settings = load_settings(data_dir);
    if (auto it = settings.find("intensity"); it != settings.end() && it->is_string()) return it->get<std::string>();
    return "high";
}

bool load_dev_mode(const std::string& data_dir) {
    const json settings = load_settings(data_dir);
    const auto it = settings.find("devMode");
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace oskra
