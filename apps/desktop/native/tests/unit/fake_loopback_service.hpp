/*
 * Each instance binds its own loopback port and serves on a single background thread, one
 * connection at a time. For each request it reads the head and a Content-Length body, records the
 * request, answers from the route table, then closes the connection. Routes and recorded requests
 * share one mutex with the serving thread, so route may be called while requests are arriving, and
 * last, seen and requests return copies. A path without a route gets 404 with a JSON error body.
 * Destruction shuts the listening socket down, so accept fails and the thread ends.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 (port chosen by the system) that answers each path with a canned
// reply, or one worked out from the request, and remembers the requests, standing in for the
// masking service in bridge tests.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace oskra::test {

// The status code, body and any extra header lines pasted into the reply as they are.
struct CannedReply {
    CannedReply(int code, std::string text, std::string headers = {})
        : status(code), body(std::move(text)), extra_headers(std::move(headers)) {}
    int status;
    std::string body;
    std::string extra_headers;  // each ending in "\r\n"
};

// A query string stays inside path, since path is everything between the first two spaces of the
// request line.
struct SeenRequest {
    std::string method, path, body;
    std::map<std::string, std::string> headers;  // lower-case names
};

// A socket listening on 127.0.0.1 at a port the system chose; `port` receives it.
inline int listen_loopback(std::uint16_t& port, int backlog) {
    // SOCK_CLOEXEC keeps the socket out of any child process the code under test starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // A test cannot run on a socket that does not listen: fail loudly rather than time out later.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("the fake service cannot listen on 127.0.0.1");
    // Port 0 was bound, so the port the system chose is read back through getsockname.
    port = ntohs(addr.sin_port);
    return fd;
}

class FakeLoopbackService {
public:
    using Responder = std::function<CannedReply(const SeenRequest&)>;

    FakeLoopbackService() {
        m_fd = listen_loopback(m_port, 16);
        m_thread = std::thread([this] { serve(); });
    }
    // The shutdown wakes the accept in serve, which then returns and lets join finish.
    ~FakeLoopbackService() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::uint16_t port() const { return m_port; }
    // Wraps a fixed reply in a responder that returns a copy on every request.
    void route(const std::string& path, CannedReply reply) {
        route(path, [reply = std::move(reply)](const SeenRequest&) { return reply; });
    }
    void route(const std::string& path, Responder responder) {
        std::lock_guard l(m_mu);
        // insert_or_assign lets a test replace a route between cases, as several tests do.
        m_routes.insert_or_assign(path, std::move(responder));
    }
    SeenRequest last() const {
        std::lock_guard l(m_mu);
        return m_seen.empty() ? SeenRequest{} : m_seen.back();
    }
    std::vector<SeenRequest> seen() const {
        std::lock_guard l(m_mu);
        return m_seen;
    }
    int requests() const {
        std::lock_guard l(m_mu);
        return static_cast<int>(m_seen.size());
    }

private:
    // Connections are handled in turn: a second client waits until the first reply is written and
    // its socket closed.
    void serve() {
        for (;;) {
            const int conn = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) return;
            handle(conn);
            ::close(conn);
        }
    }

    void handle(int conn) {
        std::string data;
        char buf[65536];
        std::size_t head_end;
        // Reads until the blank line that ends the headers. A peer that closes first gets no reply
        // and leaves no record.
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n <= 0) return;
            data.append(buf, static_cast<std::size_t>(n));
        }
        SeenRequest req;
        const std::string head = data.substr(0, head_end);
        std::size_t line_end = head.find("\r\n");
        const std::string request_line = head.substr(0, line_end);
        req.method = request_line.substr(0, request_line.find(' '));
        const std::size_t p = request_line.find(' ') + 1;
        req.path = request_line.substr(p, request_line.find(' ', p) - p);
        // Each header line is split at its first colon. Names are lower-cased and leading spaces
        // trimmed from values; lines with no colon are skipped, and a repeated name keeps its last
        // value.
        while (line_end != std::string::npos) {
            const std::size_t start = line_end + 2;
            line_end = head.find("\r\n", start);
            const std::string line =
                head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            req.headers[name] = value;
        }
        // Without Content-Length the body is whatever arrived together with the head.
        const std::size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
        req.body = data.substr(head_end + 4);
        // A failed or empty read ends the loop, and the body is recorded as far as it got.
        while (req.body.size() < length) {
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n <= 0) break;
            req.body.append(buf, static_cast<std::size_t>(n));
        }
        CannedReply reply(404, R"({"error":"no route"})");
        {
            std::lock_guard l(m_mu);
            m_seen.push_back(req);
            // The responder runs while the lock is held, so it must not call this service's
            // accessors, or the serving thread would block on its own mutex.
            if (auto it = m_routes.find(req.path); it != m_routes.end()) reply = it->second(req);
        }
        // The reason phrase is the fixed word X. Connection: close matches closing the socket
        // after every reply.
        const std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                                " X\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                "\r\nConnection: close\r\n" + reply.extra_headers + "\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::write(conn, out.data() + sent, out.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }

    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mu;
    std::map<std::string, Responder> m_routes;
    std::vector<SeenRequest> m_seen;
};

}  // namespace oskra::test
