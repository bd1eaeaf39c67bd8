#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace oskra {

// The whole file as bytes, or the text of the system's error ("... (os error N)").
[[nodiscard]] Result<std::string> read_whole_file(const std::string& path);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);
struct RegularFileLimits {
    bool follow_links = false;
    std::size_t max_bytes = std::numeric_limits<std::size_t>::max();
};
enum class ReadFailure { Os, NotRegular, TooLarge };

// Why a read was refused or failed; callers word their own messages. `err` is the errno for Os,
// `size` the file's size for TooLarge.
struct ReadError {
    ReadFailure kind;
    int err = 0;
    std::uint64_t size = 0;
};

// The whole file at `path` (links followed) when it is a regular file of at most max_bytes. A
// FIFO, a device or a socket is refused without blocking on it, and a larger file by its size,
// before a byte is read; a folder fails as the system says (EISDIR).
[[nodiscard]] std::expected<std::string, ReadError> read_regular_input(const std::string& path, std::size_t max_bytes);

// The same for a file someone else may have planted: a FIFO, a device or a folder is refused
// without blocking on it, and so is a link unless the limits follow links (then its target must be
// a regular file), and a file larger than max_bytes; each as nullopt.
std::optional<std::string> read_regular_file(const std::string& path, RegularFileLimits limits = {});

}  // namespace oskra
