/*
 * Builds a child's environment as NAME=VALUE strings and starts the child with posix_spawn, with
 * its standard output and error on new pipes. compose_environ copies a base environment and lays
 * each override over it; spawn_child then uses that list as the child's whole environment. Pipe
 * and SpawnSetup own the descriptors and spawn objects, so every early return releases them. The
 * write ends close in this process when spawn_child returns, so reading the read ends sees end of
 * file once the child has exited.
 */
#include "core/service/child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/fs/os_error.hpp"

namespace oskra {
namespace {

// Both ends of one pipe, closed when it goes out of scope unless set to -1 first, as spawn_child
// does with each read end it hands on.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

class SpawnSetup {
public:
    // Each init is remembered on its own, so the destructor destroys only what was set up; ok() is
    // false if either init failed.
    SpawnSetup() {
        m_attr_ok = ::posix_spawnattr_init(&m_attr) == 0;
        m_actions_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~SpawnSetup() {
        if (m_attr_ok) ::posix_spawnattr_destroy(&m_attr);
        if (m_actions_ok) ::posix_spawn_file_actions_destroy(&m_actions);
    }
    bool ok() const { return m_attr_ok && m_actions_ok; }
    posix_spawnattr_t* attr() { return &m_attr; }
    posix_spawn_file_actions_t* actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attr;
    posix_spawn_file_actions_t m_actions;
    bool m_attr_ok = false;
    bool m_actions_ok = false;
};

// The name part of a NAME=VALUE entry; an entry with no '=' is all name.
std::string_view entry_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> compose_environ(const char* const* base, const EnvList& on_top) {
    std::vector<std::string> entries;
    // A null base adds nothing.
    for (const char* const* e = base; e && *e; ++e) entries.emplace_back(*e);
    for (const auto& [name, value] : on_top) {
        std::string entry = name + "=" + value;
        bool replaced = false;
        // The first entry with this name takes the new value in place, and any later entry is
        // emptied and then removed below. For example, base PATH=/a, X=1, PATH=/b with PATH=/c on
        // top ends as PATH=/c, X=1.
        for (std::string& existing : entries) {
            if (entry_name(existing) != name) continue;
            if (!replaced) existing = entry;
            else existing.clear();  // a second copy in the base must not shadow ours
            replaced = true;
        }
        if (!replaced) entries.push_back(std::move(entry));
    }
    // Removes the emptied duplicates, and also any empty entry that came from the base itself.
    std::erase(entries, std::string());
    return entries;
}

[[nodiscard]] Result<SpawnedChild> spawn_child(const std::string& program, const std::vector<std::string>& args,
                                               const std::vector<std::string>& environ_entries) {
    Pipe out, err;
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the child; only the dup2 copies made by
    // the file actions reach it.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
    out.read = fds[0], out.write = fds[1];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(os_error_text(errno));
    err.read = fds[0], err.write = fds[1];

    SpawnSetup setup;
    // A failed init of either object is reported with ENOMEM's text.
    if (!setup.ok()) return fail(os_error_text(ENOMEM));
    // An empty mask and default handling for every signal, so the child inherits neither this
    // process's blocked signals nor its ignored ones.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(setup.attr(), &none);
    ::posix_spawnattr_setsigdefault(setup.attr(), &all);
    ::posix_spawnattr_setflags(setup.attr(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // dup2 clears close-on-exec on the copies; everything else of ours above 2 is closed.
    ::posix_spawn_file_actions_adddup2(setup.actions(), out.write, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(setup.actions(), err.write, STDERR_FILENO);
    ::posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);

    // argv[0] is the program as given. Both arrays end in a null pointer and point into strings
    // that must outlive the spawn call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environ_entries) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = program.find('/') == std::string::npos
                       ? ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), envp.data())
                       : ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), envp.data());
    // The spawn functions return the error number instead of setting errno.
    if (rc != 0) return fail(os_error_text(rc));

    SpawnedChild child;
    child.pid = pid;
    // The child is ours and unreaped, so this id is still the child's; from here on the pidfd
    // keeps naming it even after it has gone.
    child.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Handing the read ends to the caller stops Pipe from closing them; the write ends still close
    // on return.
    child.stdout_fd = std::exchange(out.read, -1);
    child.stderr_fd = std::exchange(err.read, -1);
    return child;
}

}  // namespace oskra
