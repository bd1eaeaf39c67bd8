/*
 * Reads this process's own arguments and program file from /proc/self, and can replace the process
 * with a newer installed program run with the same arguments. hand_off_to_newer_install parses the
 * running version and tries each newer program under the install root with execv. The first one
 * that starts takes over the process. An environment flag set just before each exec makes the
 * started program skip the handoff once, and it is cleared again when exec fails.
 */
#include "shell/handoff.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/fs/read_file.hpp"
#include "core/updater/install.hpp"
#include "core/updater/semver.hpp"

namespace oskra {

namespace {

// Set for the program handed to, so that it runs as itself: were a package's program older than
// its folder's name, handing off again would loop for ever.
constexpr const char* kHandedOff = "OSKRA_HANDED_OFF";

}  // namespace

std::vector<std::string> own_command_line() {
    const std::string raw = read_file("/proc/self/cmdline").value_or("");
    std::vector<std::string> args;
    // Arguments are separated and ended by NUL. For example "a\0b\0" gives {"a", "b"}: the final
    // NUL moves start to the end, so no empty last argument is added. An unreadable file yields an
    // empty vector.
    for (size_t start = 0; start < raw.size();) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        args.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

std::string own_executable() {
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // When the file behind the running process has been replaced, the kernel adds " (deleted)" to
    // the link target; the suffix is cut so the path is the one started. If the link cannot be
    // read, the result is empty.
    if (constexpr std::string_view kGone = " (deleted)"; exe.ends_with(kGone)) exe.resize(exe.size() - kGone.size());
    return exe;
}

void hand_off_to_newer_install(std::string_view data_dir, std::string_view version) {
    // The flag is removed so that processes started from here do not inherit it and skip their own
    // handoff.
    if (std::getenv(kHandedOff)) {
        ::unsetenv(kHandedOff);
        return;
    }
    auto own = parse_semver(version);
    if (!own) return;
    auto args = own_command_line();
    // The pointers in argv refer into args, which lives until the function returns, across every
    // exec attempt.
    auto argv = argv_of(args);
    for (const auto& program : newer_installed_programs(install_root(data_dir), *own)) {
        ::setenv(kHandedOff, "1", 1);
        ::execv(program.c_str(), argv.data());
        const int err = errno;
        ::unsetenv(kHandedOff);
        std::fprintf(stderr, "[oskra-desktop] cannot start the update at %s: %s\n", program.c_str(),
                     std::strerror(err));
    }
}

}  // namespace oskra
