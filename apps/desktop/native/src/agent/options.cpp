/*
 * Reads the agent options out of a settings JSON object. Anything missing, of the wrong type or
 * outside the accepted words falls back to the default.
 */
#include "agent/options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/text/utf8.hpp"

namespace oskra::agent {

namespace {

// Returns the string at `key` only when it equals one of `accepted` exactly, case included. A
// non-object settings value, a missing key, a non-string and an unknown word all give `fallback`.
// For example, "Full" or 1 for agentUnmaskMode gives "local".
template <std::size_t N>
std::string word_setting(const nlohmann::json& settings, const char* key,
                         const std::array<std::string_view, N>& accepted, std::string_view fallback) {
    if (settings.is_object()) {
        auto it = settings.find(key);
        if (it != settings.end() && it->is_string()) {
            const auto& value = it->get_ref<const std::string&>();
            if (std::find(accepted.begin(), accepted.end(), value) != accepted.end()) return value;
        }
    }
    return std::string(fallback);
}

}  // namespace

std::string unmask_mode(const nlohmann::json& settings) {
    static constexpr std::array<std::string_view, 3> kModes{"full", "receipt", "local"};
    return word_setting(settings, kUnmaskModeKey, kModes, "local");
}

std::string prompt_guard(const nlohmann::json& settings) {
    static constexpr std::array<std::string_view, 3> kGuards{"off", "warn", "block"};
    return word_setting(settings, kPromptGuardKey, kGuards, "off");
}

std::vector<std::string> default_ignore_list() { return {".env*", "**/*.pem", "**/*.key", "**/id_rsa*"}; }

// String items are kept in their order, duplicates included, each trimmed at both ends.
// Non-strings and items that trim to nothing are skipped. So [" ", 3] yields the defaults, just as
// a missing key or a non-array does, while [" a ", "a"] yields "a" twice.
std::vector<std::string> ignore_list(const nlohmann::json& settings) {
    std::vector<std::string> patterns;
    if (settings.is_object()) {
        auto it = settings.find(kIgnoreKey);
        if (it != settings.end() && it->is_array()) {
            for (const auto& item : *it) {
                if (!item.is_string()) continue;
                auto pattern = trim_unicode_space(item.get_ref<const std::string&>());
                if (!pattern.empty()) patterns.push_back(std::move(pattern));
            }
        }
    }
    if (patterns.empty()) return default_ignore_list();
    return patterns;
}

}  // namespace oskra::agent
