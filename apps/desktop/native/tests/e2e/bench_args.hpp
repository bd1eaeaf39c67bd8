#pragma once
// Counts given on a benchmark's command line. A word that is not a whole number stops the run
// instead of quietly becoming 0 (and so the smallest count).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace oskra::e2e {

inline int count_argument(int argc, char** argv, int index, int fallback, int least) {
    if (argc <= index) return fallback;
    const std::string_view text = argv[index];
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        std::fprintf(stderr, "not a whole number: %s\n", argv[index]);
        std::exit(2);
    }
    return std::max(least, value);
}

}  // namespace oskra::e2e
