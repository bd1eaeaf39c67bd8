#pragma once
// The running service process as the rest of the program may touch it: signals and the
// readiness token go through here, tied to one process generation, so that a signal never reaches
// a reused process id and a readiness line of an exited process never marks its successor ready.
//
// Only the supervisor attaches and detaches. It detaches after the child has exited but before
// reaping it, so while a child is attached its process id cannot be reused by anyone else.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace oskra {

class ServiceHandle {
public:
    ServiceHandle() = default;
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    ~ServiceHandle();

    // The supervisor is about to read the environment and start a child. A restart asked from now
    // until attach() is kept and carried out on the child at attach: it may run with what was read.
    void begin_start();
    // Takes ownership of pidfd (may be -1 where the kernel has none). Returns the new generation.
    std::uint64_t attach(int pid, int pidfd);
    // Ends the generation; returns the files that must be deleted before the next start.
    std::vector<std::string> detach(std::uint64_t generation);

    // Sends the signal to the attached child; false when none is attached or the send failed.
    bool signal(int sig);
    bool attached() const;
    // Whether a signal reached the attached child, or the last one until the next attach: an exit
    // this program asked for is no failure of the service.
    bool signalled() const;
    // Asks the service to restart (SIGTERM): at once for an attached child, at attach for one being
    // started. `wipe_path` is deleted again after that child has exited, so a store that it writes
    // while it shuts down does not come back. True when a signal was sent now.
    bool request_restart(const std::optional<std::string>& wipe_path);

    // Runs `action` only while `generation` is the attached one, under this handle's lock. The
    // readiness reader sets the service token this way; this lock is therefore taken before the
    // token's lock, never after it.
    bool while_current(std::uint64_t generation, const std::function<void()>& action);

private:
    bool signal_locked(int sig);

    mutable std::mutex m_mu;
    std::uint64_t m_generation = 0;
    bool m_attached = false;
    bool m_signalled = false;
    int m_pid = 0;
    int m_pidfd = -1;
    std::vector<std::string> m_wipe_after_exit;
    bool m_starting = false;
    bool m_restart_pending = false;
    std::vector<std::string> m_pending_wipe;
};

}  // namespace oskra
