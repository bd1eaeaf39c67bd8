#pragma once
// The script that defines window.oskra in our pages (the contract is docs/page-bridge.md).
#include <string_view>

namespace oskra {

// Name of the WebKit script message handler the script posts to.
inline constexpr const char* kBridgeHandler = "oskra";
// Global function, defined by the script, through which the native side delivers events.
inline constexpr std::string_view kDeliverFunction = "__oskraDeliver";

std::string_view bridge_script();

}  // namespace oskra
