#pragma once
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace oskra {

// The whole file as bytes, or the text of the system's error ("... (os error N)").
Result<std::string> read_whole_file(const std::string& path);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);
struct RegularFileLimits {
    bool follow_links = false;
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
};
// The same for a file someone else may have planted: a FIFO, a device or a folder is refused
// without blocking on it, and so is a link unless the limits follow links (then its target must be
// a regular file), and a file larger than max_bytes; each as nullopt.
std::optional<std::string> read_regular_file(const std::string& path, RegularFileLimits limits = {});

}  // namespace oskra
