#include "core/service/supervisor.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/fs/read_lines.hpp"
#include "base/text/utf8.hpp"
#include "core/log/log.hpp"
#include "core/service/child_process.hpp"
#include "core/service/handover.hpp"

extern char** environ;

namespace oskra {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kReadyPrefix = "OSKRA_TOKEN=";
// Starts in a row that fail before the service announces itself; at this many the user is told,
// so that one bad start (a port just taken) is not reported, and a start that never works is.
constexpr int kFailedStartsReported = 3;

// Standard output matters only for the readiness line. A line that is not text is skipped rather
// than ending the reader: a reader that stops leaves the pipe to fill, and the service would block
// on its next write.
// A process started with a hand-over has taken it in before it announces itself; the hand-over
// is cleared before the token is set, so a restart asked once the token shows asks this process
// for its own.
void read_service_stdout(std::string data_dir, int fd, std::shared_ptr<Sidecar> sidecar, std::uint64_t generation,
                         std::optional<Handover> given) {
    for_each_line(fd, [&](std::string_view line) {
        if (!is_valid_utf8(line)) return;
        std::optional<std::string> token = readiness_token(line);
        if (!token) return;
        const bool current = sidecar->service.while_current(generation, [&] {
            if (given) handover_taken(*sidecar, *std::exchange(given, std::nullopt));
            sidecar->set_service_token(std::move(*token));
        });
        if (!current) return;
        sidecar->set_start_failure(std::nullopt);
        log_line(data_dir, fmt::format("[oskra-desktop] sidecar ready on 127.0.0.1:{}", sidecar->port));
    });
}

// Every line goes to the log unchanged; bytes that are not UTF-8 become U+FFFD so that the line
// is still logged and the pipe keeps draining.
void read_service_stderr(std::string data_dir, int fd) {
    for_each_line(fd, [&](std::string_view line) { log_line(data_dir, utf8_lossy(line)); });
}

std::optional<std::string> own_tier() {
    const char* value = std::getenv("OSKRA_TIER");
    if (!value || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

// Blocks until the child has exited, leaving it unreaped so that its id stays reserved.
siginfo_t wait_for_exit(int pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
    return info;
}

std::string exit_text(const siginfo_t& info) {
    switch (info.si_code) {
        case CLD_EXITED: return fmt::format("exit status {}", info.si_status);
        case CLD_KILLED:
        case CLD_DUMPED: return fmt::format("ended by signal {}", info.si_status);
        default: return "ended";
    }
}

void reap(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

EnvList with_allocator(EnvList entries) {
    for (auto& setting : allocator_settings()) entries.push_back(std::move(setting));
    return entries;
}

bool start_readers(const std::shared_ptr<Sidecar>& sidecar, const ServiceCommand& command, const SpawnedChild& child,
                   std::uint64_t generation, const std::optional<Handover>& handover) {
    try {
        std::thread(read_service_stdout, command.data_dir, child.stdout_fd, sidecar, generation, handover).detach();
    } catch (const std::system_error& e) {
        ::close(child.stdout_fd);
        ::close(child.stderr_fd);
        log_line(command.data_dir, fmt::format("[oskra-desktop] cannot watch the sidecar: {}", e.what()));
        return false;
    }
    try {
        std::thread(read_service_stderr, command.data_dir, child.stderr_fd).detach();
    } catch (const std::system_error& e) {
        ::close(child.stderr_fd);
        log_line(command.data_dir, fmt::format("[oskra-desktop] cannot watch the sidecar: {}", e.what()));
        return false;
    }
    return true;
}

}  // namespace

// Large requests make the service free buffers of tens of megabytes from several threads. With
// glibc's defaults each thread keeps its own arena, and once a large block has been freed blocks
// of that size stop being mapped apart, so one large text left hundreds of megabytes held for
// good. Two arenas and a fixed mapping threshold give that memory back when it is freed; a
// threshold of 1 MiB keeps the many smaller blocks of ordinary requests in the heap, where a
// lower one cost a sixth more CPU on large texts. V8 grows each thread's young generation to
// 16 MB semi-spaces while a large text is read and masked; 4 MB ones hold several megabytes less
// at the peak of such a request and with its threads up, and its collections stay short. It is
// set here, in place of any NODE_OPTIONS of the user's, so that the service runs as measured.
EnvList allocator_settings() {
    return {
        {"MALLOC_ARENA_MAX", "2"}, {"MALLOC_MMAP_THRESHOLD_", "1048576"}, {"NODE_OPTIONS", "--max-semi-space-size=4"}};
}

std::optional<std::string> readiness_token(std::string_view line) {
    if (!line.starts_with(kReadyPrefix)) return std::nullopt;
    return trim_unicode_space(line.substr(kReadyPrefix.size()));
}

EnvList service_env_entries(const Sidecar& sidecar, const EnvList& composed, const std::optional<std::string>& own_tier,
                            int own_pid, const std::optional<Handover>& handover) {
    EnvList entries{
        {"OSKRA_PORT", std::to_string(sidecar.port)},
        {"OSKRA_TOKEN", sidecar.bridge_token},
        {"OSKRA_AGENT_TOKEN", sidecar.agent_token},
        {"NODE_ENV", "production"},
        {"OSKRA_PERSON_PSEUDO", "1"},
        {"OSKRA_PARENT_PID", std::to_string(own_pid)},
    };
    bool has_tier = false;
    for (const auto& pair : composed) {
        has_tier = has_tier || pair.first == "OSKRA_TIER";
        entries.push_back(pair);
    }
    if (!has_tier && !own_tier) entries.emplace_back("OSKRA_TIER", "regex");
    if (handover)
        for (auto& entry : handover_env(*handover)) entries.push_back(std::move(entry));
    return entries;
}

std::string service_tier(const EnvList& composed, const std::optional<std::string>& own_tier) {
    for (const auto& [name, value] : composed)
        if (name == "OSKRA_TIER") return value;
    return own_tier.value_or("regex");
}

void supervise(std::shared_ptr<Sidecar> sidecar, ServiceCommand command) {
    int failed_starts = 0;
    const auto failed_start = [&](std::string why) {
        if (++failed_starts < kFailedStartsReported || sidecar->start_failure() == why) return;
        log_line(command.data_dir, fmt::format("[oskra-desktop] sidecar keeps failing to start: {}", why));
        sidecar->set_start_failure(std::move(why));
    };
    while (!sidecar->stopping.load()) {
        // Before the environment is read, so that a restart asked while this child starts with
        // the old one still reaches it.
        sidecar->service.begin_start();
        const EnvList composed = sidecar->env();
        const std::optional<Handover> handover = sidecar->handover();
        const std::optional<std::string> tier_from_env = own_tier();
        const EnvList entries = service_env_entries(*sidecar, composed, tier_from_env, ::getpid(), handover);
        log_line(command.data_dir, fmt::format("[oskra-desktop] spawning sidecar (tier={}, port={})",
                                               service_tier(composed, tier_from_env), sidecar->port));

        Result<SpawnedChild> spawned =
            spawn_child(command.node, {command.server_js}, compose_environ(environ, with_allocator(entries)));
        if (!spawned) {
            log_line(command.data_dir,
                     fmt::format("[oskra-desktop] spawn failed ({}): {}", command.node, spawned.error()));
            failed_start(fmt::format("The masking service cannot be started: {}", spawned.error()));
            std::this_thread::sleep_for(command.retry_pause);
            continue;
        }
        const SpawnedChild child = *spawned;
        const std::uint64_t generation = sidecar->service.attach(child.pid, child.pidfd);
        sidecar->pid.exchange(static_cast<std::uint32_t>(child.pid));
        // shutdown() sets the flag before it looks for a child; a start that slipped in between
        // is ended here so that no service outlives the application's exit.
        if (sidecar->stopping.load()) sidecar->service.signal(SIGTERM);
        if (!start_readers(sidecar, command, child, generation, handover)) sidecar->service.signal(SIGKILL);

        const siginfo_t exit = wait_for_exit(child.pid);
        const bool asked_to_stop = sidecar->service.signalled();
        const std::vector<std::string> wipe = sidecar->service.detach(generation);
        // Detached: a readiness line of this process read from now on no longer counts.
        const bool announced = sidecar->service_token().has_value();
        sidecar->set_service_token(std::nullopt);
        sidecar->pid.exchange(0);
        for (const std::string& path : wipe) std::remove(path.c_str());
        reap(child.pid);

        if (sidecar->stopping.load()) return;
        if (announced) failed_starts = 0;
        else if (!asked_to_stop)
            failed_start(
                fmt::format("The masking service stops before it is ready ({}); the log says why", exit_text(exit)));
        log_line(command.data_dir, "[oskra-desktop] sidecar exited; restarting in 1s");
        std::this_thread::sleep_for(command.restart_pause);
    }
}

void supervisor_thread(std::shared_ptr<Sidecar> sidecar, ServiceCommand command) {
    std::thread(supervise, std::move(sidecar), std::move(command)).detach();
}

}  // namespace oskra
