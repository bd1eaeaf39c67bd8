/*
 * Copies the plugin into place, tells whether a folder is this plugin, and removes it. copy_tree
 * walks a source tree, recursing into folders and handing every other entry to copy_regular_file,
 * whose failure kinds become messages here. remove_plugin consults is_ours before deleting
 * anything. Deletion goes through remove_tree, which works relative to open folder descriptors so
 * that links met on the way are unlinked, not entered.
 */
#include "agent/plugin_folder.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "agent/fs.hpp"
#include "agent/locations.hpp"
#include "base/fs/copy_file.hpp"
#include "base/fs/create_dirs.hpp"
#include "base/fs/os_error.hpp"
#include "base/fs/read_file.hpp"
#include "base/fs/write_all.hpp"
#include "base/text/utf8.hpp"

namespace oskra::agent {

namespace {

constexpr std::string_view kNotRegular = "the source path is neither a regular file nor a symlink to a regular file";
constexpr std::string_view kLinkInSource =
    "the source path is a symbolic link; the plugin is copied from regular files only";
constexpr std::string_view kTargetNotRegular = "the target path is not a regular file";

// Turns each failure kind into a message. SameFile reads as a non-regular target. Only Os failures
// carry an errno, formatted by os_error_text. follow_source_link keeps its default of false here,
// so a link in the source is refused.
[[nodiscard]] Result<void> copy_plugin_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    auto copied = copy_regular_file(from, to);
    if (copied) return {};
    switch (copied.error().kind) {
        case CopyFailure::SourceIsLink: return fail(std::string(kLinkInSource));
        case CopyFailure::SourceNotRegular: return fail(std::string(kNotRegular));
        case CopyFailure::TargetNotRegular:
        case CopyFailure::SameFile: return fail(std::string(kTargetNotRegular));
        case CopyFailure::Os: break;
    }
    return fail(os_error_text(copied.error().err));
}

// closedir also closes the descriptor the stream was opened on. Once fdopendir succeeds, that
// descriptor must not be closed separately.
struct DirCloser {
    DIR* dir;
    ~DirCloser() {
        if (dir) ::closedir(dir);
    }
};

// Removes `name` inside the open folder `parent`, a folder with everything below it. Links are
// unlinked, never followed; entries that vanish meanwhile are passed over. Returns an errno.
int remove_entry_at(int parent, const char* name) {
    struct stat st;
    // With AT_SYMLINK_NOFOLLOW a link reads as a non-folder, so the next branch unlinks it instead
    // of descending into it.
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return 0;
        return errno;
    }
    // O_DIRECTORY and O_NOFOLLOW make the open fail, rather than enter something, if a link or a
    // non-folder took the folder's place after the fstatat.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return 0;
        // Swapped for something else since the status query: remove that entry itself.
        if (err == ENOTDIR || err == ELOOP) return ::unlinkat(parent, name, 0) == 0 || errno == ENOENT ? 0 : errno;
        return err;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    DirCloser closer{dir};
    // All names are gathered before anything is removed, so the folder does not change while
    // readdir walks it.
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on error. Clearing errno first is what tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) return errno;
            break;
        }
        const std::string_view n = entry->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(n);
    }
    const int dir_fd = ::dirfd(dir);
    if (dir_fd < 0) return errno;
    for (const auto& child : names) {
        // Goes depth first and stops at the first error. Entries already removed stay removed.
        if (int err = remove_entry_at(dir_fd, child.c_str()); err != 0) return err;
    }
    // The folder itself goes last, once it is empty. ENOENT means it vanished meanwhile, which
    // still counts as success.
    if (::unlinkat(parent, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
    return errno;
}

}  // namespace

// Opens the parent, following any links in it, and removes the last component relative to that
// descriptor. A path with no parent, such as "plugin", is taken relative to ".".
int remove_tree(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    if (parent.empty()) parent = ".";
    const int pfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return errno;
    FdGuard guard{pfd};
    return remove_entry_at(pfd, path.filename().c_str());
}

bool is_ours(const std::filesystem::path& folder) {
    auto text = read_regular_file(join(join(folder, ".claude-plugin"), "plugin.json"));
    // A read failure, invalid UTF-8 or a parse error each give false; the parse is told not to
    // throw.
    if (!text || !is_valid_utf8(*text)) return false;
    // The parser would skip a byte-order mark; a manifest that starts with one is not ours.
    if (text->starts_with("\xEF\xBB\xBF")) return false;
    const auto manifest = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!manifest.is_object()) return false;
    const auto name = manifest.find("name");
    // The match is exact and case-sensitive, so "Oskra" is not ours.
    return name != manifest.end() && name->is_string() && name->get_ref<const std::string&>() == "oskra";
}

[[nodiscard]] Result<void> copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (int err = make_directories(to); err != 0) return fail(os_error_text(err));
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr) return fail(os_error_text(errno));
    DirCloser closer{dir};
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) return fail(os_error_text(errno));
            return {};
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        const auto src = join(from, name);
        const auto dst = join(to, name);
        // d_type spares a status query per entry; when it is DT_UNKNOWN, lstat decides instead.
        // Either way a link to a folder is not treated as a folder. It goes to copy_plugin_file,
        // where opening it fails as a link.
        bool is_dir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat(src.c_str(), &st) != 0) return fail(os_error_text(errno));
            is_dir = S_ISDIR(st.st_mode);
        }
        if (is_dir) {
            OSKRA_TRY(copy_tree(src, dst));
        } else {
            OSKRA_TRY(copy_plugin_file(src, dst));
        }
    }
}

[[nodiscard]] Result<void> remove_plugin() {
    const auto dir = plugin_dir();
    struct stat st;
    // stat follows links, so a dangling link at the plugin path counts as absent and is left
    // alone. A link to a folder is judged by the manifest it leads to, and then remove_tree
    // removes the link, not its target.
    if (::stat(dir.c_str(), &st) != 0) return {};
    if (!is_ours(dir)) return fail(fmt::format("{} was not written by Oskra; not removing it", path_text(dir)));
    if (int err = remove_tree(dir); err != 0)
        return fail(fmt::format("cannot remove {}: {}", path_text(dir), os_error_text(err)));
    return {};
}

}  // namespace oskra::agent
