#pragma once
// Opens a link from a page in the user's browser or mail program. Only mailto:, tel:, http: and
// https: leave the program; file: and every other scheme are refused.
#include <string_view>

#include "shell/bridge_reply.hpp"

namespace oskra {

inline constexpr const char* kUrlRefused = "URL scheme not allowed";

bool url_allowed(std::string_view url);

// Resolves once the default handler was launched; rejects with the refusal or the launch error.
void open_url(std::string_view url, BridgeReply reply);

}  // namespace oskra
