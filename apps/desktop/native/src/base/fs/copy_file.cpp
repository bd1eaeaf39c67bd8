/*
 * Copies one regular file to a path, either byte for byte or line by line through an edit
 * callback. The source is opened once and checked through its descriptor, while the target is
 * inspected with lstat. The bytes are then streamed by pump or pump_lines inside
 * replace_file_with, which is given the source's permission bits as the new file's mode.
 */
#include "base/fs/copy_file.hpp"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/fd_guard.hpp"
#include "base/fs/replace_file.hpp"
#include "base/fs/write_all.hpp"

namespace oskra {

namespace {

std::unexpected<CopyError> os(int err) { return std::unexpected(CopyError{CopyFailure::Os, err}); }
std::unexpected<CopyError> refused(CopyFailure kind) { return std::unexpected(CopyError{kind, 0}); }

// The rest of `in` onto `out`; 0 or an errno.
int pump(int in, int out) {
    // Uses a 64 KiB stack buffer, retries reads interrupted by EINTR, and leaves short writes to
    // write_all.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (!write_all(out, std::string_view(buf, static_cast<std::size_t>(n)))) return errno;
    }
}

// The same, with every line passed through `edit`.
int pump_lines(int in, int out, const LineEdit& edit) {
    // Lines can span reads, so the unfinished tail is carried in pending and joined to the next
    // block. For example, reads "ab\nc" and then "d\n" edit "ab" and then "cd". The edited lines
    // of each block go out in one write.
    char buf[65536];
    std::string pending;  // the start of a line whose end has not been read yet
    std::string edited;
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        edited.clear();
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = pending.substr(start, end - start);
            edit(line);
            edited += line;
            edited += '\n';
        }
        pending.erase(0, start);
        if (!write_all(out, edited)) return errno;
    }
    // A last line without a line feed is edited and written without one. An empty tail means the
    // file ended on a line feed.
    if (pending.empty()) return 0;
    edit(pending);
    return write_all(out, pending) ? 0 : errno;
}

}  // namespace

[[nodiscard]] std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from,
                                                               const std::filesystem::path& to,
                                                               bool follow_source_link) {
    return copy_regular_file(from, to, follow_source_link, nullptr);
}

[[nodiscard]] std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from,
                                                               const std::filesystem::path& to, bool follow_source_link,
                                                               const LineEdit& edit) {
    // O_NONBLOCK keeps the open from hanging on a FIFO or device, which fstat then rejects as not
    // regular.
    const int in_flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_source_link ? 0 : O_NOFOLLOW);
    const FdGuard in{::open(from.c_str(), in_flags)};
    // Under O_NOFOLLOW a link at `from` makes the open fail with ELOOP, which is reported as
    // SourceIsLink.
    if (in.fd < 0) return errno == ELOOP && !follow_source_link ? refused(CopyFailure::SourceIsLink) : os(errno);
    struct stat src;
    if (::fstat(in.fd, &src) != 0) return os(errno);
    if (!S_ISREG(src.st_mode)) return refused(CopyFailure::SourceNotRegular);

    struct stat dst;
    // The target is inspected without following links. Equal device and inode numbers catch both
    // the same path and a hard link to the source before anything is written.
    if (::lstat(to.c_str(), &dst) == 0) {
        if (S_ISLNK(dst.st_mode)) return os(ELOOP);
        if (S_ISDIR(dst.st_mode)) return os(EISDIR);
        if (!S_ISREG(dst.st_mode)) return refused(CopyFailure::TargetNotRegular);
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return refused(CopyFailure::SameFile);
    } else if (errno != ENOENT) {
        return os(errno);
    }
    const int err =
        replace_file_with(to, [&](int out) { return edit ? pump_lines(in.fd, out, edit) : pump(in.fd, out); },
                          {.mode = static_cast<mode_t>(src.st_mode & 07777)});
    if (err != 0) return os(err);
    return {};
}

}  // namespace oskra
