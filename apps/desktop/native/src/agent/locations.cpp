/*
 * Builds the agent's paths from the home folder by joining plain strings, and checks the plugin
 * source for its manifest.
 */
#include "agent/locations.hpp"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "base/text/utf8.hpp"

namespace oskra::agent {

namespace {

// An unset variable and one holding invalid UTF-8 both read as absent. An empty value is kept.
std::optional<std::string> utf8_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

// Works on the native string rather than path's operator/, so a component that starts with "/" is
// appended, not substituted. For example, join("/a", "/b") gives "/a//b", and join("", "x") gives
// "x".
std::filesystem::path join(const std::filesystem::path& base, std::string_view component) {
    std::string out = base.native();
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(component);
    return out;
}

std::filesystem::path home_folder() {
    if (auto home = utf8_env("HOME")) return *home;
    if (auto profile = utf8_env("USERPROFILE")) return *profile;
    return ".";
}

std::filesystem::path config_path() { return join(join(home_folder(), ".oskra"), "mcp.json"); }

std::filesystem::path plugin_dir() { return join(join(join(home_folder(), ".claude"), "skills"), "oskra"); }

std::optional<std::filesystem::path> plugin_source(std::optional<std::filesystem::path> resource_dir) {
    if (!resource_dir) return std::nullopt;
    auto candidate = join(*resource_dir, "plugin");
    struct stat st;
    // stat follows links, so a link to a manifest counts. Any failure, a missing file included,
    // yields nullopt.
    if (::stat(join(join(candidate, ".claude-plugin"), "plugin.json").c_str(), &st) != 0) return std::nullopt;
    return candidate;
}

}  // namespace oskra::agent
