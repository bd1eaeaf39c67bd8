#pragma once
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace oskra {

// Writes every byte to fd, retrying short writes and interruptions. False on any other failure.
bool write_all(int fd, std::string_view bytes);

// Creates the file (mode 0666 less the umask) or replaces its whole content; the text of the
// system's error on failure.
Result<void> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace oskra
