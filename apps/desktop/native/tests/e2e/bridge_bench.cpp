// The round trip of a 2 KB `mask` through the whole command bridge (the real main page's
// window.oskra.invoke, the WebKit message handler, the dispatcher, the worker pool, the loopback
// bridge to the real service and back into the page) versus the same request sent straight to
// the service. Runs under a display (with-display.sh). Usage: oskra_bridge_bench <server.js> [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <curl/curl.h>

#include "bench_args.hpp"
#include "live_page.hpp"

namespace {

using namespace oskra;
using namespace oskra::e2e;
using Clock = std::chrono::steady_clock;

// The same request without the page and the bridge; the answer is not checked, only timed.
double direct_mask_ms(std::uint16_t port, const std::string& token, const std::string& body) {
    const auto t0 = Clock::now();
    direct_mask(port, token, body);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::filesystem::exists(argv[1])) {
        std::fprintf(stderr, "usage: oskra_bridge_bench <server.js> [rounds]\n");
        return 2;
    }
    const int rounds = count_argument(argc, argv, 2, 200, 10);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LivePage live(argv[1], "bridge-bench");
    if (!live.up()) {
        std::fprintf(stderr, "the page or the service did not come up\n");
        return 1;
    }

    const std::string text = sample_text(2048);
    const std::string text_js = nlohmann::json(text).dump();

    // Timed inside the page: from the call of invoke to the settled promise.
    const std::string page = live.eval(fmt::format(R"(
        const text = {};
        for (let i = 0; i < 20; i++) await window.oskra.invoke('mask', {{text}});
        const times = [];
        const start = performance.now();
        for (let i = 0; i < {}; i++) {{
          const t0 = performance.now();
          await window.oskra.invoke('mask', {{text}});
          times.push(performance.now() - t0);
        }}
        return {{times, total: performance.now() - start}};)",
                                                   text_js, rounds));
    const nlohmann::json result = nlohmann::json::parse(page, nullptr, false);
    if (!result.is_object() || !result["times"].is_array()) {
        std::fprintf(stderr, "page run failed: %s\n", page.c_str());
        return 1;
    }
    // The page's clock may be coarsened, so the mean over the whole run is given beside the median.
    std::vector<double> bridge(result["times"].begin(), result["times"].end());
    const double bridge_mean = result["total"].get<double>() / rounds;

    const std::string body = nlohmann::json{{"text", text}}.dump();
    const std::string token = *live.sidecar->service_token();
    std::vector<double> direct;
    for (int i = 0; i < 20; ++i) direct_mask_ms(live.sidecar->port, token, body);
    for (int i = 0; i < rounds; ++i) direct.push_back(direct_mask_ms(live.sidecar->port, token, body));
    double direct_mean = 0;
    for (double d : direct) direct_mean += d / rounds;

    std::printf("2 KB mask via the page bridge, %d rounds:    median %7.3f ms, mean %7.3f ms\n", rounds, median(bridge),
                bridge_mean);
    std::printf("2 KB mask direct to the service, %d rounds:  median %7.3f ms, mean %7.3f ms\n", rounds, median(direct),
                direct_mean);
    std::printf("page bridge / direct ratio (means):            %7.2f\n", bridge_mean / direct_mean);
    live.finish();
}
