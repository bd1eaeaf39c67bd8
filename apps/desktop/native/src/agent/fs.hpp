#pragma once
// A file descriptor closed at the end of its scope, for the pairing file and the plugin folder.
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

}  // namespace oskra::agent
