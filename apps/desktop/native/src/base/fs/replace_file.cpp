#include "base/fs/replace_file.hpp"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "base/fs/os_error.hpp"
#include "base/fs/write_all.hpp"
#include "base/text/utf8.hpp"

namespace oskra {

namespace {

// Room left in a name for the temporary file's prefix and suffix within the 255 bytes a name may have.
constexpr std::size_t kTempStemBytes = 200;

// A new, hidden file beside `path`, made here and nowhere else (O_EXCL, no link followed).
int open_temporary(const std::filesystem::path& path, std::filesystem::path& tmp) {
    static std::atomic<unsigned> counter{0};
    const std::string name = path.filename().string().substr(0, kTempStemBytes);
    for (int attempt = 0; attempt < 16; ++attempt) {
        tmp = path.parent_path() / fmt::format(".{}.{}-{}.tmp", name, ::getpid(), counter++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int replace_file_with(const std::filesystem::path& path, const std::function<int(int fd)>& fill,
                      ReplaceOptions options) {
    struct stat old;
    std::optional<mode_t> bits = options.mode;
    if (::lstat(path.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) return ELOOP;
        // Refused before anything is written: the rename would fail on it all the same.
        if (S_ISDIR(old.st_mode)) return EISDIR;
        if (!bits && S_ISREG(old.st_mode)) bits = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return errno;
    }

    std::filesystem::path tmp;
    const int fd = open_temporary(path, tmp);
    if (fd < 0) return errno;
    int err = bits && ::fchmod(fd, *bits) != 0 ? errno : 0;
    if (err == 0) err = fill(fd);
    // A full disk can show only when the data is flushed, or at close.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    // rename replaces the name itself: a link planted there since the check is replaced, not followed.
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tmp.c_str());
    return err;
}

int replace_file(const std::filesystem::path& path, std::string_view bytes, ReplaceOptions options) {
    return replace_file_with(
        path, [bytes](int fd) { return write_all(fd, bytes) ? 0 : errno; }, options);
}

std::string replace_error_text(const std::filesystem::path& path, int err) {
    if (err == ELOOP) return fmt::format("{} is a symbolic link; nothing was written through it", path_text(path));
    return os_error_text(err);
}

}  // namespace oskra
