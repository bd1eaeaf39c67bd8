/*
 * Creates a folder and any missing parents, and reports failure as an errno value instead of
 * throwing.
 */
#include "agent/fs.hpp"

#include <cerrno>

#include <sys/stat.h>

namespace oskra::agent {

// Checks `dir` first, then builds the parents root-first by recursion. A non-folder already at
// `dir` gives EEXIST, and the umask narrows mkdir's 0777.
int make_directories(const std::filesystem::path& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : EEXIST;
    const auto parent = dir.parent_path();
    if (!parent.empty() && parent != dir) {
        if (int err = make_directories(parent); err != 0) return err;
    }
    if (::mkdir(dir.c_str(), 0777) == 0) return 0;
    const int err = errno;
    // Someone else may have made it meanwhile.
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 0;
    return err;
}

}  // namespace oskra::agent
