#pragma once
// Small POSIX helpers shared by the pairing file and the plugin folder. Errors are errno values
// (0 for success) so that callers word their own messages.
#include <filesystem>

#include <unistd.h>

namespace oskra::agent {

struct FdGuard {
    int fd = -1;
    FdGuard() = default;
    explicit FdGuard(int f) : fd(f) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    ~FdGuard() { if (fd >= 0) ::close(fd); }
};

// Creates the folder and its missing parents with mode 0777 less the umask. A folder (or a link
// to one) that exists is accepted; any other entry in the way gives EEXIST.
int make_directories(const std::filesystem::path& dir);

}  // namespace oskra::agent
