#pragma once
// Versions as the update feed and the install folders name them: MAJOR.MINOR.PATCH with an
// optional -pre-release and +build part, ordered by semantic-version precedence.
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oskra {

struct Semver {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;  // dot-separated identifiers after "-"; empty for a release

    // Build metadata takes no part in precedence, so it is not kept.
    std::strong_ordering operator<=>(const Semver& other) const;
    bool operator==(const Semver& other) const { return (*this <=> other) == 0; }
};

// Strict: no leading "v", no leading zeros in numbers, no empty identifiers.
std::optional<Semver> parse_semver(std::string_view text);

}  // namespace oskra
