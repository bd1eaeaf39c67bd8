#pragma once
// The application's own update feed. The manifest hands the URL to the updater; the protection
// receipt names its host as one of the two places the application ever calls out to.
#include <string_view>

namespace oskra {

inline constexpr std::string_view update_feed_url = "https://oskra.mq.studio/updater/latest.json";
inline constexpr std::string_view update_host = "oskra.mq.studio";
static_assert(update_feed_url.substr(8, update_host.size()) == update_host);

}  // namespace oskra
