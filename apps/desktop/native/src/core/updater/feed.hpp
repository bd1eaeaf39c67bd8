#pragma once
// The update feed: one static JSON document for every platform.
//   {"version": "0.15.0", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<.minisig text>", "length": 123}}}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "core/updater/semver.hpp"

namespace oskra {

struct Release {
    std::string version;
    Semver semver;
    std::optional<std::string> notes;
    std::optional<std::string> date;
    std::string url;
    std::string signature;                // the text of the .minisig file
    std::optional<std::uint64_t> length;  // bytes of the package; the download may not exceed it
};

// The platform key of this build, "linux-" followed by the machine name.
std::string_view this_platform();

// Nothing when the feed's version is not newer than `current`; an error when the feed cannot be
// read or has no usable package for `platform`.
[[nodiscard]] Result<std::optional<Release>> read_feed(std::string_view text, const Semver& current,
                                                       std::string_view platform);

bool is_https_url(std::string_view url);

}  // namespace oskra
