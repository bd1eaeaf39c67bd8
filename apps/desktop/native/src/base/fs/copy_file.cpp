#include "base/fs/copy_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/fd_guard.hpp"
#include "base/fs/write_all.hpp"

namespace oskra {

namespace {

std::unexpected<CopyError> os(int err) { return std::unexpected(CopyError{CopyFailure::Os, err}); }
std::unexpected<CopyError> refused(CopyFailure kind) { return std::unexpected(CopyError{kind, 0}); }

}  // namespace

std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                                 bool follow_source_link) {
    const int in_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_source_link ? 0 : O_NOFOLLOW);
    const FdGuard in{::open(from.c_str(), in_flags)};
    if (in.fd < 0) return errno == ELOOP && !follow_source_link ? refused(CopyFailure::SourceIsLink) : os(errno);
    struct stat src;
    if (::fstat(in.fd, &src) != 0) return os(errno);
    if (!S_ISREG(src.st_mode)) return refused(CopyFailure::SourceNotRegular);
    const mode_t bits = src.st_mode & 07777;

    // No O_TRUNC: the target is emptied only once it is known to be another regular file.
    const FdGuard out{::open(to.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, bits)};
    if (out.fd < 0) return os(errno);
    struct stat dst;
    if (::fstat(out.fd, &dst) != 0) return os(errno);
    if (!S_ISREG(dst.st_mode)) return refused(CopyFailure::TargetNotRegular);
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return refused(CopyFailure::SameFile);
    if (::ftruncate(out.fd, 0) != 0) return os(errno);
    if (::fchmod(out.fd, bits) != 0) return os(errno);

    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return os(errno);
        }
        if (n == 0) return {};
        if (!write_all(out.fd, std::string_view(buf, static_cast<std::size_t>(n)))) return os(errno);
    }
}

int write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    const int write_err = write_all(fd, bytes) ? 0 : errno;
    // A full disk can surface only at close.
    const int close_err = ::close(fd) == 0 ? 0 : errno;
    return write_err != 0 ? write_err : close_err;
}

}  // namespace oskra
