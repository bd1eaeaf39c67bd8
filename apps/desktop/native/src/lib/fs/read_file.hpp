#pragma once
#include <optional>
#include <string>

namespace oskra {

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace oskra
