#include "core/app/single_instance.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/fs/create_dirs.hpp"
#include "base/fs/fd_guard.hpp"

namespace oskra {

namespace {

// Held from the claim to the end of the process (or a relaunch). Close-on-exec, so that neither
// the service nor any other child keeps the folder claimed after the program has gone.
int g_lock_fd = -1;
int g_listen_fd = -1;

bool socket_address(const std::filesystem::path& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);
    return true;
}

// Listens at `path`, owner-only; -1 when that cannot be done (the program then runs without it).
int listen_at(const std::filesystem::path& path) {
    sockaddr_un addr;
    if (!socket_address(path, addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Whoever made the socket before has gone: the lock was free.
    ::unlink(path.c_str());
    // A connection can only ever ask for the window; owner-only all the same.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Asks the process listening at `path` to show its window: the connection is the request.
bool ask_to_show(const std::filesystem::path& path) {
    sockaddr_un addr;
    if (!socket_address(path, addr)) return false;
    const FdGuard fd{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    return fd.fd >= 0 && ::connect(fd.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

}  // namespace

InstanceClaim claim_instance(const std::filesystem::path& data_dir) {
    if (make_directories(data_dir, kOwnerOnlyDir) != 0) return {};
    const auto lock_path = data_dir / "oskra.lock";
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err != EWOULDBLOCK) return {};
        return {.ours = false, .asked = ask_to_show(data_dir / "oskra.sock")};
    }
    g_lock_fd = fd;
    g_listen_fd = listen_at(data_dir / "oskra.sock");
    return {.ours = true, .listen_fd = g_listen_fd};
}

bool take_show_request(int listen_fd) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void release_instance() {
    for (int* fd : {&g_listen_fd, &g_lock_fd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

}  // namespace oskra
