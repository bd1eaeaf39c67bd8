/*
 * Keeps the child's pid and pidfd under one mutex, with a generation counter that attach
 * increments, so detach and while_current act only for the generation they were given. Restart
 * requests made between begin_start and attach are stored as a pending flag and wipe list, then
 * become SIGTERM and the after-exit wipe list at attach. Requests made while a child is attached
 * signal it at once.
 */
#include "core/service/service_handle.hpp"

#include <algorithm>
#include <utility>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace oskra {
namespace {

int send_through_pidfd(int pidfd, int sig) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}

}  // namespace

ServiceHandle::~ServiceHandle() {
    if (m_pidfd >= 0) ::close(m_pidfd);
}

void ServiceHandle::begin_start() {
    std::lock_guard lock(m_mu);
    // Requests from before this point are met by the environment the start is about to read.
    m_starting = true;
    m_restart_pending = false;
    m_pending_wipe.clear();
}

std::uint64_t ServiceHandle::attach(int pid, int pidfd) {
    std::lock_guard lock(m_mu);
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_generation += 1;
    m_attached = true;
    m_pid = pid;
    m_pidfd = pidfd;
    m_signalled = false;
    m_wipe_after_exit = std::exchange(m_pending_wipe, {});
    m_starting = false;
    // Signalling here also sets m_signalled, so this exit is not counted as a failed start.
    if (std::exchange(m_restart_pending, false)) signal_locked(SIGTERM);
    return m_generation;
}

std::vector<std::string> ServiceHandle::detach(std::uint64_t generation) {
    std::lock_guard lock(m_mu);
    // A stale generation, such as a second detach or one after a newer attach, changes nothing and
    // returns no paths.
    if (!m_attached || generation != m_generation) return {};
    m_attached = false;
    m_pid = 0;
    if (m_pidfd >= 0) ::close(m_pidfd);
    m_pidfd = -1;
    return std::exchange(m_wipe_after_exit, {});
}

bool ServiceHandle::signal_locked(int sig) {
    if (!m_attached || m_pid <= 0) return false;  // kill(0) or kill(-1) would reach far more than the child
    // Without a pidfd the id is still safe here: the child is attached, so it has not been reaped.
    const bool sent = m_pidfd >= 0 ? send_through_pidfd(m_pidfd, sig) == 0 : ::kill(m_pid, sig) == 0;
    // Stays true once any send succeeds; only attach resets it.
    m_signalled = m_signalled || sent;
    return sent;
}

bool ServiceHandle::signal(int sig) {
    std::lock_guard lock(m_mu);
    return signal_locked(sig);
}

bool ServiceHandle::request_restart(const std::optional<std::string>& wipe_path) {
    std::lock_guard lock(m_mu);
    if (m_attached) {
        // A path already listed is stored once.
        if (wipe_path &&
            std::find(m_wipe_after_exit.begin(), m_wipe_after_exit.end(), *wipe_path) == m_wipe_after_exit.end())
            m_wipe_after_exit.push_back(*wipe_path);
        return signal_locked(SIGTERM);
    }
    if (m_starting) {
        m_restart_pending = true;
        if (wipe_path && std::find(m_pending_wipe.begin(), m_pending_wipe.end(), *wipe_path) == m_pending_wipe.end())
            m_pending_wipe.push_back(*wipe_path);
    }
    // With neither a child attached nor a start under way, the request is dropped.
    return false;
}

bool ServiceHandle::attached() const {
    std::lock_guard lock(m_mu);
    return m_attached;
}

bool ServiceHandle::signalled() const {
    std::lock_guard lock(m_mu);
    return m_signalled;
}

bool ServiceHandle::while_current(std::uint64_t generation, const std::function<void()>& action) {
    std::lock_guard lock(m_mu);
    if (!m_attached || generation != m_generation) return false;
    action();
    return true;
}

}  // namespace oskra
