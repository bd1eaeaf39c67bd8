#include "core/service/fetch.hpp"

#include <cerrno>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/fs/os_error.hpp"
#include "base/fs/read_lines.hpp"
#include "base/text/utf8.hpp"
#include "core/log/log.hpp"
#include "core/service/child_process.hpp"

extern char** environ;

namespace oskra {

[[nodiscard]] Result<void> run_fetch(AppHandle* app, const std::string& data_dir, const std::string& node,
                                     const std::string& script, const EnvList& env) {
    Result<SpawnedChild> spawned = spawn_child(node, {script}, compose_environ(environ, env));
    if (!spawned) return fail(spawned.error());
    const SpawnedChild child = *spawned;
    if (child.pidfd >= 0) ::close(child.pidfd);

    // Drained on its own thread while the script runs, so a script that says much on standard
    // error never stalls on a full pipe; its lines reach the log after the progress lines.
    std::vector<std::string> errors;
    std::thread drain([&errors, fd = child.stderr_fd] {
        bool text = true;
        for_each_line(fd, [&](std::string_view line) {
            text = text && is_valid_utf8(line);
            if (text) errors.emplace_back(line);
        });
    });

    std::string last;
    for_each_line(child.stdout_fd, [&](std::string_view line) {
        if (!is_valid_utf8(line)) return false;
        const std::string text(line);
        last = text;
        log_line(data_dir, text);
        if (app) {
            try {
                app->emit(kModelProgress, text);
            } catch (...) {
                // A window that cannot be told must not stop the download.
            }
        }
        return true;
    });

    int status = 0;
    int waited;
    while ((waited = ::waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {}
    const int wait_error = waited < 0 ? errno : 0;
    drain.join();
    if (wait_error) return fail(os_error_text(wait_error));
    for (const std::string& line : errors) log_line(data_dir, fmt::format("[fetch] {}", line));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    // A script that failed on its own terms said why on its last line; a crash says nothing
    // a user could act on.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kReasonStatus && !last.empty()) return fail(std::move(last));
    return fail(fmt::format("fetch failed: {}", script));
}

}  // namespace oskra
