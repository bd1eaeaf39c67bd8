// Figures for the service host against the real masking service, without a display:
//   start to ready     supervisor start until `status` reports ready
//   SIGTERM to ready   a SIGTERM'd service until `status` reports ready again
//   mask round trip    a 2 KB `mask` through the dispatcher (command table, worker pool, bridge)
//                      versus the same request sent straight to the service
// Usage: oskra_host_bench <server.js> [runs]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "commands/dispatch.hpp"
#include "service/environment.hpp"
#include "service/shutdown.hpp"
#include "service/supervisor.hpp"

namespace {

using namespace oskra;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

struct NoShell : AppHandle {};

struct Host {
    std::string data;
    std::shared_ptr<Sidecar> sidecar;
    std::thread loop;
    NoShell app;
    std::unique_ptr<Dispatcher> dispatcher;

    Host(const std::string& server_js, const std::string& dir) : data(dir) {
        sidecar = std::make_shared<Sidecar>("bench-bridge-token", "bench-agent-token", free_port());
        sidecar->set_dir(data);
        sidecar->set_lite(data + "/no-lite");
        Registry registry;
        register_all_commands(registry);
        dispatcher = std::make_unique<Dispatcher>(std::move(registry), sidecar, &app, 4);
        recompose_env(*sidecar);
        loop = std::thread(supervise, sidecar, ServiceCommand{"node", server_js, data});
    }
    ~Host() {
        shutdown(*sidecar);
        loop.join();
    }
    Result<json> call(const std::string& name, json args = json::object()) {
        auto promise = std::make_shared<std::promise<Result<json>>>();
        auto answer = promise->get_future();
        dispatcher->invoke(name, std::move(args), [promise](Result<json> r) { promise->set_value(std::move(r)); });
        return answer.get();
    }
    bool ready() {
        Result<json> s = call("status");
        return s && (*s)["ready"] == true;
    }
    // Polls as tightly as a poll can: the figure is the service's, not the page's poll interval.
    bool wait_ready(std::uint32_t not_pid = 0) {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            const std::uint32_t pid = sidecar->pid.load();
            if (pid != 0 && pid != not_pid && ready() && sidecar->pid.load() == pid) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

// The same request the bridge makes, sent straight to the service: fresh connection, bearer token.
bool direct_mask(std::uint16_t port, const std::string& token, const std::string& body) {
    CURL* c = curl_easy_init();
    const std::string url = fmt::format("http://127.0.0.1:{}/mask", port);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    const bool ok = curl_easy_perform(c) == CURLE_OK;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    return ok && status == 200;
}

std::string sample_text(std::size_t bytes) {
    const std::string line = "Contact Ana Perez at ana.perez@example.com or +34 612 345 678, NIF 12345678Z. ";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    text.append(bytes - text.size(), '.');
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::filesystem::exists(argv[1])) {
        std::fprintf(stderr, "usage: oskra_host_bench <server.js> [runs]\n");
        return 2;
    }
    const std::string server_js = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    char tmpl[] = "/tmp/oskra-host-bench-XXXXXX";
    const std::string data = ::mkdtemp(tmpl);

    std::vector<double> start_ready, term_ready;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        Host host(server_js, data);
        if (!host.wait_ready()) { std::fprintf(stderr, "service never became ready\n"); return 1; }
        start_ready.push_back(ms_since(t0));
    }

    Host host(server_js, data);
    if (!host.wait_ready()) return 1;
    for (int i = 0; i < runs; ++i) {
        const std::uint32_t pid = host.sidecar->pid.load();
        const auto t0 = Clock::now();
        ::kill(static_cast<int>(pid), SIGTERM);
        if (!host.wait_ready(pid)) { std::fprintf(stderr, "service did not come back\n"); return 1; }
        term_ready.push_back(ms_since(t0));
    }

    const std::string text = sample_text(2048);
    const json args{{"text", text}};
    const std::string body = json{{"text", text}}.dump();
    const std::string token = *host.sidecar->service_token();
    const int rounds = 200;
    for (int i = 0; i < 20; ++i) {  // warm both paths
        host.call("mask", args);
        direct_mask(host.sidecar->port, token, body);
    }
    std::vector<double> via_bridge, direct;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        if (!host.call("mask", args)) return 1;
        via_bridge.push_back(ms_since(t0));
        t0 = Clock::now();
        if (!direct_mask(host.sidecar->port, token, body)) return 1;
        direct.push_back(ms_since(t0));
    }

    std::printf("host start to status ready (median of %d):   %8.1f ms\n", runs, median(start_ready));
    std::printf("SIGTERM'd service to ready (median of %d):   %8.1f ms\n", runs, median(term_ready));
    std::printf("2 KB mask via dispatcher (median of %d):    %8.3f ms\n", rounds, median(via_bridge));
    std::printf("2 KB mask direct to service (median of %d): %8.3f ms\n", rounds, median(direct));
    std::printf("dispatcher / direct ratio:                    %8.2f\n", median(via_bridge) / median(direct));
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
