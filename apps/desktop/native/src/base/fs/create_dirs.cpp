#include "base/fs/create_dirs.hpp"

#include <filesystem>
#include <system_error>

namespace oskra {

void create_dirs(const std::string& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
}

}  // namespace oskra
