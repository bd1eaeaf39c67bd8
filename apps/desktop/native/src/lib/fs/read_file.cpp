/*
 * Reads a whole file into a string with POSIX open and read, in 64 KiB chunks.
 */
#include "fs/read_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace oskra {

std::optional<std::string> read_file(const std::string& path) {
    // O_CLOEXEC keeps the descriptor from being inherited across exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried. Any other error discards what was read
            // and closes the descriptor.
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        // A read of zero bytes means end of file, so an empty file yields an empty string.
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace oskra
