#pragma once
#include <string_view>

namespace oskra {

// Writes every byte to fd, retrying short writes and interruptions. False on any other failure.
bool write_all(int fd, std::string_view bytes);

}  // namespace oskra
