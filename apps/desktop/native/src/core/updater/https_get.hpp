#pragma once
// One GET over HTTPS for the updater. Redirects are followed by hand, so that a hop to any other
// scheme is refused with a clear text; a server that stops sending is given up on, and so is one
// that keeps sending too slowly to finish in time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"

namespace oskra {

struct HttpsLimits {
    std::optional<std::string> ca_file;  // trust this CA instead of the system's (test builds)
    long connect_seconds = 20;
    long stall_seconds = 30;                // less than a byte a second for this long ends the transfer
    std::chrono::milliseconds deadline{0};  // the whole request, redirects included; 0: none
    std::uint64_t max_bytes = 0;            // the body may not be larger; 0: no body is taken
    int max_redirects = 5;
};

struct HttpsSink {
    // Called once before the first byte of the body, with the size the server announced.
    std::function<Result<void>(std::optional<std::uint64_t> content_length)> start;
    std::function<Result<void>(std::span<const std::uint8_t> bytes)> data;
};

// `what` names the request in error texts ("the update feed", "the update package").
[[nodiscard]] Result<void> https_get(const std::string& url, const HttpsLimits& limits, const HttpsSink& sink,
                                     std::string_view what);

// The whole body as text, for small documents.
[[nodiscard]] Result<std::string> https_get_text(const std::string& url, const HttpsLimits& limits,
                                                 std::string_view what);

}  // namespace oskra
