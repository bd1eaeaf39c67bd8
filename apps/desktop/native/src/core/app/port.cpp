#include "core/app/port.hpp"

#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/text/utf8.hpp"

namespace oskra {

namespace {

// Binds and listens on 127.0.0.1:port like the service will (address reuse on, so a port in
// TIME_WAIT counts as free) and returns the bound port, or nullopt.
std::optional<std::uint16_t> probe(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::uint16_t> bound;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 128) == 0) {
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) bound = ntohs(addr.sin_port);
    }
    ::close(fd);
    return bound;
}

}  // namespace

std::uint16_t parse_port(std::optional<std::string_view> env_text) {
    if (!env_text || !is_valid_utf8(*env_text)) return kDefaultPort;
    std::string_view s = *env_text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return kDefaultPort;
    std::uint32_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return kDefaultPort;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535) return kDefaultPort;
    }
    return static_cast<std::uint16_t>(value);
}

bool port_free(std::uint16_t port) { return probe(port).has_value(); }

std::uint16_t choose_port(std::optional<std::string_view> env_text) {
    const std::uint16_t candidate = parse_port(env_text);
    // Binding port 0 always "succeeds" but would hand port 0 to the service, the loopback URLs
    // and the pairing file; treat it as busy instead.
    if (candidate != 0 && port_free(candidate)) return candidate;
    if (auto assigned = probe(0); assigned && *assigned != 0) return *assigned;
    return kLastResortPort;
}

std::uint16_t choose_port() {
    const char* v = std::getenv("OSKRA_PORT");
    return choose_port(v ? std::optional<std::string_view>(v) : std::nullopt);
}

}  // namespace oskra
