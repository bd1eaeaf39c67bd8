/*
 * Installs an unpacked update as a version folder and switches the `current` and `previous` links
 * to it. install_archive unpacks with tar into a `.partial-<version>` folder and checks that
 * `bin/oskra` is an executable file. It then syncs the folder to disk and renames it to
 * `versions/<version>`. Next it repoints `previous` and `current` through point_link, and finally
 * deletes every other entry under `versions`. Each link stores the relative target
 * `versions/<name>`. newer_installed_programs and stable_install_path read the links back and
 * compare against exactly that form.
 */
#include "core/updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <fmt/format.h>
#include <glib.h>

namespace oskra {

namespace fs = std::filesystem;

namespace {

// Relative to a version folder; both the check after unpacking and newer_installed_programs look
// for the program here.
constexpr const char* kProgram = "bin/oskra";

// For example ENOENT gives "No such file or directory (os error 2)".
std::string errno_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// Flushes the directory's own entries, so a rename or new link made in it survives a crash; a
// folder that cannot be opened is skipped without error.
void sync_dir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Every file below `dir` on disk, before anything points at it.
void sync_tree(const fs::path& dir) {
    // syncfs flushes the whole filesystem that holds `dir`, which covers every unpacked file in
    // one call instead of one fsync per file.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

// Gives the target as stored in the link, relative here and unresolved; nullopt when the link is
// missing or is not a symlink.
std::optional<fs::path> link_target(const fs::path& link) {
    std::error_code ec;
    auto target = fs::read_symlink(link, ec);
    if (ec) return std::nullopt;
    return target;
}

// Points `link` at `target` in one step: a new link beside it, renamed over it.
[[nodiscard]] Result<void> point_link(const fs::path& link, const fs::path& target) {
    // The temporary link sits beside `link`, and a leftover `.new` from an interrupted call is
    // unlinked first, because symlink refuses an existing name.
    fs::path fresh = link;
    fresh += ".new";
    ::unlink(fresh.c_str());
    if (::symlink(target.c_str(), fresh.c_str()) != 0)
        return fail(fmt::format("cannot link {}: {}", fresh.string(), errno_text(errno)));
    // rename replaces an existing link in one step, so a reader sees the old target or the new one
    // and never no link; errno is saved before unlink can change it.
    if (::rename(fresh.c_str(), link.c_str()) != 0) {
        int err = errno;
        ::unlink(fresh.c_str());
        return fail(fmt::format("cannot switch {}: {}", link.string(), errno_text(err)));
    }
    return {};
}

// stat follows symlinks, so a link to an executable regular file also counts; access checks
// execute permission for the calling user.
bool is_program(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// tar is found on PATH; --no-same-owner leaves files owned by the user instead of the owners
// recorded in the archive; stdout is discarded and stderr is captured for the error text.
[[nodiscard]] Result<void> unpack(const fs::path& archive, const fs::path& into) {
    std::string archive_s = archive.string(), into_s = into.string();
    const char* argv[] = {"tar", "-x", "-z", "--no-same-owner", "-f", archive_s.c_str(), "-C", into_s.c_str(), nullptr};
    gchar* err_out = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                                  nullptr, nullptr, &err_out, &status, &error);
    // The spawn error, if any, wins over tar's stderr; both may be absent, leaving the text empty.
    std::string detail = error ? error->message : err_out ? err_out : "";
    if (error) g_error_free(error);
    g_free(err_out);
    // Success needs both that tar could be started and that it exited with status 0.
    if (ran && g_spawn_check_wait_status(status, nullptr)) return {};
    // Only the first line of the detail is kept, so a long tar listing becomes one sentence.
    if (auto eol = detail.find('\n'); eol != std::string::npos) detail.resize(eol);
    return fail(fmt::format("the update package could not be unpacked: {}", detail.empty() ? "tar failed" : detail));
}

}  // namespace

// A data directory D gives D/app.
fs::path install_root(std::string_view data_dir) { return fs::path(data_dir) / "app"; }

[[nodiscard]] Result<void> install_archive(const fs::path& root, std::string_view version, const fs::path& archive) {
    std::error_code ec;
    const fs::path versions = root / "versions";
    fs::create_directories(versions, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", versions.string(), ec.message()));

    const std::string name(version);
    // A partial folder left by a failed earlier attempt is wiped, so unpacking always starts from
    // an empty folder.
    const fs::path partial = versions / (".partial-" + name);
    fs::remove_all(partial, ec);
    fs::create_directory(partial, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", partial.string(), ec.message()));
    // Removes the partial folder and returns the failure; every error up to the point where the
    // partial folder has been renamed into place goes through here.
    auto abandon = [&](std::string why) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return fail(std::move(why));
    };
    if (auto ok = unpack(archive, partial); !ok) return abandon(ok.error());
    if (!is_program(partial / kProgram)) return abandon("the update package holds no program");
    // Synced before the rename, so the folder is complete on disk before any link can name it.
    sync_tree(partial);

    // A folder of this version left by an earlier attempt that never became current is replaced.
    const fs::path target = versions / name;
    // symlink_status makes a dangling link at `target` count too; the old entry is moved aside
    // under a pid-suffixed name, and the pruning at the end deletes it.
    if (fs::exists(fs::symlink_status(target))) {
        fs::path stale = versions / fmt::format(".old-{}-{}", name, ::getpid());
        fs::rename(target, stale, ec);
        if (ec) return abandon(fmt::format("cannot replace {}: {}", target.string(), ec.message()));
    }
    fs::rename(partial, target, ec);
    if (ec) return abandon(fmt::format("cannot place {}: {}", target.string(), ec.message()));
    sync_dir(versions);

    const fs::path relative = fs::path("versions") / name;
    const auto before = link_target(root / "current");
    // `previous` moves only when `current` named another version: reinstalling the same version
    // leaves it alone, and a first install creates no `previous`.
    if (before && *before != relative) {
        if (auto ok = point_link(root / "previous", *before); !ok) return ok;
    }
    // `previous` is set first, so if this step fails `current` still names the old, whole
    // installation.
    if (auto ok = point_link(root / "current", relative); !ok) return ok;
    sync_dir(root);

    // Only the two versions the links name are kept; leftovers of interrupted installs go too.
    std::set<std::string> keep{name};
    // For example, with current at 1.3.0 and previous at 1.2.0, the entries 1.1.0 and
    // `.old-1.3.0-<pid>` are removed.
    if (auto prev = link_target(root / "previous")) keep.insert(prev->filename().string());
    // Errors while listing or removing are ignored; the install has already succeeded.
    for (const auto& entry : fs::directory_iterator(versions, ec))
        if (!keep.contains(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
    return {};
}

// Returns current before previous; a link whose target is not exactly `versions/<x>`, whose name
// is not a semantic version, or whose version is not above `own` is skipped.
std::vector<fs::path> newer_installed_programs(const fs::path& root, const Semver& own) {
    std::vector<fs::path> out;
    for (const char* link : {"current", "previous"}) {
        auto target = link_target(root / link);
        if (!target || target->parent_path() != "versions") continue;
        auto version = parse_semver(target->filename().string());
        if (!version || *version <= own) continue;
        fs::path program = root / *target / kProgram;
        if (is_program(program)) out.push_back(program);
    }
    return out;
}

// Walks up from `path` to the first ancestor whose parent is named `versions`. For
// /d/app/versions/1.2.0/bin/oskra, that ancestor is /d/app/versions/1.2.0 and the root is /d/app.
// If `current` names versions/1.2.0, the result is /d/app/current/bin/oskra.
fs::path stable_install_path(const fs::path& path) {
    for (fs::path folder = path; folder.has_relative_path() && folder != folder.parent_path();
         folder = folder.parent_path()) {
        if (folder.parent_path().filename() != "versions") continue;
        const fs::path root = folder.parent_path().parent_path();
        // Also true when `current` is missing, because an empty optional compares unequal to a
        // path; a folder of any version other than the current one is returned unchanged.
        if (link_target(root / "current") != fs::path("versions") / folder.filename()) return path;
        return root / "current" / path.lexically_relative(folder);
    }
    return path;
}

}  // namespace oskra
