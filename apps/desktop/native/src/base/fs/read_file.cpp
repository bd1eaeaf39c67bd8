/*
 * Reads whole files into strings. read_rest is the loop that every reader shares. read_whole_file
 * turns an open or read failure into the system's text, and read_file drops that text for nullopt.
 * read_regular opens the file without blocking, checks its type and size with fstat on the same
 * descriptor, and only then reads. read_regular_input and read_regular_file both go through
 * read_regular: the first always follows links and keeps the error's kind, the second follows
 * links only if asked and gives nullopt on any failure.
 */
#include "base/fs/read_file.hpp"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/fd_guard.hpp"
#include "base/fs/os_error.hpp"

namespace oskra {

namespace {

// Everything left to read on fd, retrying interrupted reads; nullopt on any other failure and,
// with errno EFBIG, when there is more than max_bytes.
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
        // The test subtracts rather than adds, so the sum cannot overflow; data never grows past
        // max_bytes. With max_bytes 100 and 90 bytes held, a read of 20 exceeds the 10 left and
        // gives EFBIG.
        if (static_cast<std::size_t>(n) > max_bytes - data.size()) {
            errno = EFBIG;
            return std::nullopt;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

}  // namespace

[[nodiscard]] Result<std::string> read_whole_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    auto data = read_rest(fd);
    // errno is saved here, because close may overwrite it before it is reported.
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

namespace {

[[nodiscard]] std::expected<std::string, ReadError> read_regular(const std::string& path, std::size_t max_bytes,
                                                                 bool follow_links) {
    // O_NONBLOCK so that opening a FIFO does not wait for a writer before the type check refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0) return std::unexpected(ReadError{ReadFailure::Os, errno});
    // The guard closes fd on every return below, including the early refusals.
    const FdGuard guard{fd};
    struct stat st;
    // fstat on the open descriptor, not the path, so the type and size checked belong to the file
    // that is then read, even if the name is pointed elsewhere meanwhile.
    if (::fstat(fd, &st) != 0) return std::unexpected(ReadError{ReadFailure::Os, errno});
    if (S_ISDIR(st.st_mode)) return std::unexpected(ReadError{ReadFailure::Os, EISDIR});
    if (!S_ISREG(st.st_mode)) return std::unexpected(ReadError{ReadFailure::NotRegular});
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // The size goes in the error, so the caller can word its message.
    if (size > max_bytes) return std::unexpected(ReadError{ReadFailure::TooLarge, 0, size});
    // Checked again while reading, for a file that grows meanwhile.
    auto rest = read_rest(fd, max_bytes);
    if (rest) return std::move(*rest);
    // The real size is unknown once the file has grown past the limit, so max_bytes + 1 stands for
    // it.
    if (errno == EFBIG)
        return std::unexpected(ReadError{ReadFailure::TooLarge, 0, static_cast<std::uint64_t>(max_bytes) + 1});
    return std::unexpected(ReadError{ReadFailure::Os, errno});
}

}  // namespace

[[nodiscard]] std::expected<std::string, ReadError> read_regular_input(const std::string& path, std::size_t max_bytes) {
    return read_regular(path, max_bytes, /*follow_links=*/true);
}

std::optional<std::string> read_regular_file(const std::string& path, RegularFileLimits limits) {
    auto data = read_regular(path, limits.max_bytes, limits.follow_links);
    if (!data) return std::nullopt;
    return std::move(*data);
}

}  // namespace oskra
