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

#include <curl/curl.h>
#include <fmt/format.h>

#include "bench_args.hpp"
#include "core/commands/dispatch.hpp"
#include "core/service/environment.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "e2e_support.hpp"

namespace {

using namespace oskra;
using namespace oskra::e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Elapsed milliseconds since `t` on the steady clock, as a fraction, so sub-millisecond mask round
// trips keep their precision.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// An AppHandle that adds nothing of its own; the dispatcher is handed one, and this benchmark runs
// without a display.
struct NoShell : AppHandle {};

// One service host wired as the program wires it; the service lives exactly as long as the Host,
// started in the constructor and stopped in the destructor.
struct Host {
    std::string data;
    std::shared_ptr<Sidecar> sidecar;
    std::thread loop;
    NoShell app;
    std::unique_ptr<Dispatcher> dispatcher;

    // The environment is recomposed from the sidecar's directory and lite path before the
    // supervisor thread starts, so that thread never runs without it.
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
    // Shutdown must come first: join waits for `supervise` to return, and the shutdown is what
    // stops it.
    ~Host() {
        shutdown(*sidecar);
        loop.join();
    }
    // Turns the dispatcher's callback into a blocking call; the promise sits in a shared_ptr so
    // the callback's copy keeps it alive on whichever worker thread answers.
    [[nodiscard]] Result<json> call(const std::string& name, json args = json::object()) {
        auto promise = std::make_shared<std::promise<Result<json>>>();
        auto answer = promise->get_future();
        dispatcher->invoke(name, std::move(args), [promise](Result<json> r) { promise->set_value(std::move(r)); });
        return answer.get();
    }
    // Ready only when the status call succeeded and its `ready` field is exactly true.
    bool ready() {
        Result<json> s = call("status");
        return s && (*s)["ready"] == true;
    }
    // Polls as tightly as a poll can: the figure is the service's, not the page's poll interval.
    bool wait_ready(std::uint32_t not_pid = 0) {
        const auto end = Clock::now() + 30s;
        while (Clock::now() < end) {
            const std::uint32_t pid = sidecar->pid.load();
            // The pid is read before and after the status call, because a status begun before an
            // exit may still say ready. With `not_pid` set to a killed process, say 1200, pid 1200
            // is passed over until a new pid answers ready.
            if (pid != 0 && pid != not_pid && ready() && sidecar->pid.load() == pid) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::filesystem::exists(argv[1])) {
        std::fprintf(stderr, "usage: oskra_host_bench <server.js> [runs]\n");
        return 2;
    }
    const std::string server_js = argv[1];
    // Defaults to 7 runs and never fewer than 1: "0" gives 1, "abc" stops the program.
    const int runs = count_argument(argc, argv, 2, 7, 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // One scratch directory serves every Host in this run, so later starts find what earlier ones
    // left there.
    char tmpl[] = "/tmp/oskra-host-bench-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (made == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string data = made;

    std::vector<double> start_ready, term_ready;
    // The clock stops once the host is ready, so the destructor's shutdown at the end of each
    // iteration falls outside the figure.
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        Host host(server_js, data);
        if (!host.wait_ready()) {
            std::fprintf(stderr, "service never became ready\n");
            return 1;
        }
        start_ready.push_back(ms_since(t0));
    }

    // One long-lived host serves both the restart timings and the mask comparison.
    Host host(server_js, data);
    if (!host.wait_ready()) return 1;
    for (int i = 0; i < runs; ++i) {
        // The pid is taken before the kill so wait_ready can ignore the dying process and time
        // only the restarted one.
        const std::uint32_t pid = host.sidecar->pid.load();
        const auto t0 = Clock::now();
        ::kill(static_cast<int>(pid), SIGTERM);
        if (!host.wait_ready(pid)) {
            std::fprintf(stderr, "service did not come back\n");
            return 1;
        }
        term_ready.push_back(ms_since(t0));
    }

    const std::string text = sample_text(2048);
    const json args{{"text", text}};
    // The dispatcher gets the text as arguments, the direct path the same text already serialized
    // as the request body.
    const std::string body = json{{"text", text}}.dump();
    const std::string token = *host.sidecar->service_token();
    const int rounds = 200;
    for (int i = 0; i < 20; ++i) {  // warm both paths
        if (!host.call("mask", args)) return 1;
        if (!direct_mask(host.sidecar->port, token, body)) return 1;
    }
    std::vector<double> via_bridge, direct;
    // The two paths alternate round by round, so any slow drift in the machine or service weighs
    // on both alike.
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
    // The error_code overload keeps a failed cleanup from throwing after the figures are printed.
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
