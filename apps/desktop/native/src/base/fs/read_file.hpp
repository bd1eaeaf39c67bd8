#pragma once
#include <optional>
#include <string>

#include "base/result.hpp"

namespace oskra {

// The whole file as bytes, or the text of the system's error ("... (os error N)").
Result<std::string> read_whole_file(const std::string& path);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);
// The same for a file someone else may have planted: a link is not followed and a FIFO, a device
// or a folder is refused without blocking on it, each as nullopt.
std::optional<std::string> read_regular_file(const std::string& path);

}  // namespace oskra
