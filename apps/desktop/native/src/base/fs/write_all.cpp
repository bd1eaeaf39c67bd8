/*
 * Writes byte strings to descriptors. write_all loops until its view is empty. write_whole_file
 * opens the path, creating or truncating it, and writes through write_all. Each failure becomes
 * the system's text.
 */
#include "base/fs/write_all.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "base/fs/os_error.hpp"

namespace oskra {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write leaves the rest in the view for the next pass: writing 4 of 10 bytes
        // leaves 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Result<void> write_whole_file(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(os_error_text(errno));
    const bool written = write_all(fd, bytes);
    // Saved before close, which may change errno.
    const int err = errno;
    // close can report a failed delayed write (a full disk over NFS, say).
    if (::close(fd) != 0 && written) return fail(os_error_text(errno));
    // A failed write is reported with its own errno, even when close also failed.
    if (!written) return fail(os_error_text(err));
    return {};
}

}  // namespace oskra
