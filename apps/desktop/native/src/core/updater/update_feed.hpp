#pragma once
// The application's own update feed. The manifest hands the URL to the updater; the protection
// receipt names its host as one of the two places the application ever calls out to.
#include <string_view>

namespace oskra {

inline constexpr std::string_view kUpdateFeedUrl = "https://oskra.mq.studio/updater/latest.json";
inline constexpr std::string_view kUpdateHost = "oskra.mq.studio";
static_assert(kUpdateFeedUrl.substr(8, kUpdateHost.size()) == kUpdateHost);

}  // namespace oskra
