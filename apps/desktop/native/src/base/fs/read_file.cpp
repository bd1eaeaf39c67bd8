#include "base/fs/read_file.hpp"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/os_error.hpp"

namespace oskra {

namespace {

// Everything left to read on fd, retrying interrupted reads; nullopt on any other failure and
// when there is more than max_bytes.
std::optional<std::string> read_rest(int fd, std::size_t max_bytes = std::numeric_limits<std::size_t>::max()) {
    std::string data;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > max_bytes - data.size()) return std::nullopt;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    auto data = read_rest(fd);
    const int err = errno;
    ::close(fd);
    if (!data) return fail(os_error_text(err));
    return std::move(*data);
}

std::optional<std::string> read_file(const std::string& path) {
    auto data = read_whole_file(path);
    if (!data) return std::nullopt;
    return std::move(*data);
}

std::optional<std::string> read_regular_file(const std::string& path, RegularFileLimits limits) {
    // O_NONBLOCK so that opening a FIFO does not wait for a writer before the type check refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (limits.follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0) return std::nullopt;
    std::optional<std::string> data;
    struct stat st;
    // The size is checked up front and again while reading, for a file that grows meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= limits.max_bytes)
        data = read_rest(fd, limits.max_bytes);
    ::close(fd);
    return data;
}

}  // namespace oskra
