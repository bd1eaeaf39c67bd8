#pragma once
// What the program knows about itself before its first window opens. Fixed at build time.
#include <array>
#include <string_view>

#include "core/updater/update_feed.hpp"

namespace oskra {

struct WindowSpec {
    std::string_view label;
    std::string_view page;  // path in the page table
    std::string_view title;
    int width, height;
    int min_width, min_height;  // 0: no minimum
    bool resizable;
    bool minimizable;
    bool centered;
};

struct Manifest {
    std::string_view product_name = "Oskra";
    std::string_view version = OSKRA_VERSION;  // from VERSION, through the build
    std::string_view identifier = "studio.mq.oskra";
    std::string_view description = "Oskra Desktop";
    std::string_view short_name = "oskra-desktop";

    WindowSpec main_window{"main", "/index.html", "Oskra", 1180, 780, 940, 600, true, true, false};
    // Created in code on demand, not at start-up.
    WindowSpec about_window{"about", "/about.html", "About Oskra", 460, 620, 0, 0, false, false, true};

    // Every page runs under this; serving a page adds the script-src directive.
    std::string_view content_security_policy =
        "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'";

    std::string_view updater_endpoint = kUpdateFeedUrl;

    // The URL opener's scope: nothing outside these schemes leaves the program.
    std::array<std::string_view, 4> url_schemes{"mailto", "tel", "http", "https"};
};

inline constexpr std::string_view kPageOrigin = "oskra://localhost";

const Manifest& manifest();

}  // namespace oskra
