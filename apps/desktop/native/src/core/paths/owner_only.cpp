#include "core/paths/owner_only.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/fd_guard.hpp"

namespace oskra {
namespace {

// What the program and its service keep in the data folder. Only these are touched, so a data
// folder the user placed among their own files changes nothing of theirs.
constexpr std::array<std::string_view, 12> kOwnNames = {
    "oskra-settings.json", "oskra-desktop.log",  "usage.jsonl",
    "dev-trace.jsonl",     "audit.db",           "audit.db-wal",
    "audit.db-shm",        "audit.db.key",       "mappings.enc",
    "mappings.enc.lock",   "token-numbers.json", "unmask",
};
// Stores and databases set aside, and a store's rewrite cut short by a crash.
constexpr std::array<std::string_view, 4> kOwnPrefixes = {"mappings.enc.unreadable-", "mappings.enc.tmp-",
                                                          "token-numbers.json.tmp-", "audit.db.damaged-"};

bool ours(std::string_view name) {
    return std::ranges::find(kOwnNames, name) != kOwnNames.end() ||
           std::ranges::any_of(kOwnPrefixes, [&](std::string_view prefix) { return name.starts_with(prefix); });
}

// This user's own file or folder, not a link: its group's and others' bits go.
void tighten(int dir_fd, const char* name) {
    struct stat st;
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) == 0) return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return;
    (void)::fchmodat(dir_fd, name, st.st_mode & 07700, 0);
}

}  // namespace

void tighten_data_dir(const std::string& data_dir) {
    if (data_dir.empty()) return;
    // The folder itself may be reached through a link the user made; what it holds is not.
    const int fd = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    FdGuard guard{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 077) != 0) (void)::fchmod(fd, st.st_mode & 07700);

    const int listing = ::dup(fd);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir))
        if (ours(entry->d_name)) tighten(fd, entry->d_name);
    ::closedir(dir);
}

}  // namespace oskra
