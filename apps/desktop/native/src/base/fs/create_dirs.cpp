#include "base/fs/create_dirs.hpp"

#include <cerrno>

#include <sys/stat.h>

namespace oskra {

int make_directories(const std::filesystem::path& dir, mode_t mode) {
    // mkdir first and the parents only when it says they are missing, so a failure names the real
    // cause (a file where a parent folder should be is "Not a directory").
    if (::mkdir(dir.c_str(), mode) == 0) return 0;
    int err = errno;
    if (err == ENOENT) {
        const auto parent = dir.parent_path();
        if (!parent.empty() && parent != dir) {
            if (const int parent_err = make_directories(parent, mode); parent_err != 0) return parent_err;
            if (::mkdir(dir.c_str(), mode) == 0) return 0;
            err = errno;
        }
    }
    // A folder (or a link to one) that exists, perhaps made by someone else meanwhile, is fine.
    struct stat st;
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return err;
}

void create_dirs(const std::string& dir, mode_t mode) {
    if (!dir.empty()) make_directories(dir, mode);
}

}  // namespace oskra
