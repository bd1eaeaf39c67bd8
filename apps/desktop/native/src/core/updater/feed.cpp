/*
 * Reads the update feed and decides whether it offers a newer release for this build's platform.
 * read_feed parses the JSON without exceptions, compares the feed's semantic version with
 * `current`, and only for a newer version checks the platform entry: its address must pass
 * is_https_url, its signature must be non-empty and its optional length must be a positive whole
 * number.
 */
#include "core/updater/feed.hpp"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace oskra {

std::string_view this_platform() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#elif defined(__arm__)
    return "linux-armv7";
#else
    return "linux-unknown";
#endif
}

bool is_https_url(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    return url.size() > kScheme.size() && std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

[[nodiscard]] Result<std::optional<Release>> read_feed(std::string_view text, const Semver& current,
                                                       std::string_view platform) {
    using json = nlohmann::json;
    // With exceptions off, malformed text yields a discarded value instead of throwing, so every
    // parse failure ends in this one error.
    const json feed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (feed.is_discarded() || !feed.is_object()) return fail("the update feed is not a JSON object");

    auto version = feed.find("version");
    if (version == feed.end() || !version->is_string()) return fail("the update feed names no version");
    Release r;
    r.version = version->get<std::string>();
    auto semver = parse_semver(r.version);
    if (!semver) return fail(fmt::format("the update feed's version \"{}\" is not a semantic version", r.version));
    r.semver = *semver;
    // Returning here, before the platforms are looked at, means a feed whose version is not newer
    // is never an error, even when its package entries are broken.
    if (r.semver <= current) return std::optional<Release>();

    auto text_field = [](const json& object, const char* key) -> std::optional<std::string> {
        auto it = object.find(key);
        if (it == object.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    r.notes = text_field(feed, "notes");
    r.date = text_field(feed, "pub_date");

    auto platforms = feed.find("platforms");
    // The platform's value must itself be an object; a string or array under the key counts as no
    // package.
    if (platforms == feed.end() || !platforms->is_object() || !platforms->contains(platform) ||
        !(*platforms)[std::string(platform)].is_object())
        return fail(fmt::format("update {} has no package for {}", r.version, platform));
    const json& entry = (*platforms)[std::string(platform)];

    auto url = text_field(entry, "url");
    if (!url) return fail(fmt::format("update {} for {} names no package address", r.version, platform));
    if (!is_https_url(*url))
        return fail(fmt::format("update {} is offered over plain HTTP, which is refused", r.version));
    r.url = *url;
    auto signature = text_field(entry, "signature");
    if (!signature || signature->empty())
        return fail(fmt::format("update {} for {} carries no signature", r.version, platform));
    r.signature = *signature;
    // A null length counts as absent; a negative, fractional or zero length is refused rather than
    // ignored.
    if (auto length = entry.find("length"); length != entry.end() && !length->is_null()) {
        if (!length->is_number_unsigned() || length->get<std::uint64_t>() == 0)
            return fail(fmt::format("update {} declares an invalid size", r.version));
        r.length = length->get<std::uint64_t>();
    }
    return std::optional<Release>(std::move(r));
}

}  // namespace oskra
