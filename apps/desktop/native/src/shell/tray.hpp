#pragma once
// The tray icon and its menu, through libayatana-appindicator3 (or libappindicator3) loaded at
// run time, so the program still starts on a desktop that has neither.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace oskra {

struct TrayOptions {
    std::function<void(std::string_view id)> on_menu;  // "show", "hide", "check-updates", "about", "quit"
    std::function<void(const std::string&)> log;       // one log line
    std::string_view png;                              // the tray image
};

// Fails only when the menu cannot be made; a missing library or image is logged and tolerated.
[[nodiscard]] Result<void> build_tray(const TrayOptions& options);

}  // namespace oskra
