#include "base/fs/new_file.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/fs/write_all.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;

// The content, whole and on the disk, in a new hidden file in `dir`.
int write_temporary(const fs::path& dir, std::string_view bytes, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = dir / fmt::format(".oskra-new-{}-{}.tmp", ::getpid(), counter++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    int err = write_all(fd, bytes) ? 0 : errno;
    // A full disk can show only when the data is flushed, or at close.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

// Writes straight into a name made here, where the file system cannot move a file to a name
// only while it is free: still never over anything, though a reader may see it half written.
int write_in_place(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int err = write_all(fd, bytes) ? 0 : errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(path.c_str());
    return err;
}

// Errors that say the file system cannot do the move or the link at all, rather than that it failed.
bool unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EPERM; }

}  // namespace

NewFile create_new_file(const fs::path& dir, const std::function<std::string(unsigned)>& name, std::string_view bytes,
                        unsigned copies) {
    fs::path tmp;
    if (const int err = write_temporary(dir, bytes, tmp); err != 0) return {err, {}};
    // How the temporary file can be put in place without replacing anything: moved to a name
    // that must be free, else linked to it (which fails on a taken name too), else not at all.
    enum class Way { Move, Link, Write } way = Way::Move;
    for (unsigned n = 1; n <= copies; ++n) {
        const fs::path target = dir / name(n);
        int err = 0;
        if (way == Way::Move) {
            if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return {0, target};
            err = errno;
            if (unsupported(err) && err != EPERM) way = Way::Link;
        }
        if (way == Way::Link) {
            if (::link(tmp.c_str(), target.c_str()) == 0) {
                ::unlink(tmp.c_str());
                return {0, target};
            }
            err = errno;
            if (unsupported(err)) way = Way::Write;
        }
        if (way == Way::Write) {
            ::unlink(tmp.c_str());
            err = write_in_place(target, bytes);
            if (err == 0) return {0, target};
            if (err == EEXIST) continue;
            return {err, {}};
        }
        if (err != EEXIST) {
            ::unlink(tmp.c_str());
            return {err, {}};
        }
    }
    if (way != Way::Write) ::unlink(tmp.c_str());
    return {EEXIST, {}};
}

}  // namespace oskra
