// The round trip of a 2 KB `mask` through the whole command bridge (the real main page's
// window.oskra.invoke, the WebKit message handler, the dispatcher, the worker pool, the loopback
// bridge to the real service and back into the page) versus the same request sent straight to
// the service. Runs under a display (with-display.sh). Usage: oskra_bridge_bench <server.js> [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <fmt/format.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "core/commands/dispatch.hpp"
#include "core/service/environment.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "shell/context.hpp"
#include "shell/page_table.hpp"
#include "shell/shell_app.hpp"
#include "../shell/page_eval.hpp"
#include "e2e_support.hpp"

namespace {

using namespace oskra;
using namespace oskra::e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Blocks in the main loop as gtk_main does (a polling loop would add its own latency to every
// hop); a periodic wake-up lets the deadline be checked.
void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto end = Clock::now() + limit;
    const guint tick = g_timeout_add(50, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && Clock::now() < end) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
}

// Runs the body of an async function in the page; its result as JSON text.
std::string eval(WebKitWebView* view, const std::string& body) {
    test::PageAnswer answer;
    test::start_eval(view, body, answer);
    spin_until([&] { return answer.done; }, 120s);
    if (answer.failed) return fmt::format("{{\"error\":{}}}", nlohmann::json(answer.text).dump());
    return answer.text;
}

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
    const int rounds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 200;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    char tmpl[] = "/tmp/oskra-bridge-bench-XXXXXX";
    const std::string data = ::mkdtemp(tmpl);

    auto sidecar = std::make_shared<Sidecar>("bench-bridge-token", "bench-agent-token", free_port());
    sidecar->set_dir(data);
    sidecar->set_lite(data + "/no-lite");
    recompose_env(*sidecar);
    std::thread(supervise, sidecar, ServiceCommand{"node", argv[1], data}).detach();

    static AppContext context = build_context(embedded_pages());
    ShellApp app(context, sidecar);
    Registry registry;
    register_all_commands(registry);
    Dispatcher dispatcher(std::move(registry), sidecar, &app);
    app.set_command_invoker([&](const std::string& name, const nlohmann::json& args, CommandReply reply) {
        return dispatcher.invoke(name, args, std::move(reply));
    });
    bool loaded = false;
    app.on_main_page_loaded = [&] { loaded = true; };
    app.open_main_window();
    spin_until([&] { return loaded && sidecar->service_token().has_value(); });
    if (!loaded || !sidecar->service_token()) {
        std::fprintf(stderr, "the page or the service did not come up\n");
        return 1;
    }
    WebKitWebView* view = app.main_window()->view();

    const std::string text = sample_text(2048);
    const std::string text_js = nlohmann::json(text).dump();

    // Timed inside the page: from the call of invoke to the settled promise.
    const std::string page = eval(view, fmt::format(R"(
        const text = {};
        for (let i = 0; i < 20; i++) await window.oskra.invoke('mask', {{text}});
        const times = [];
        const start = performance.now();
        for (let i = 0; i < {}; i++) {{
          const t0 = performance.now();
          await window.oskra.invoke('mask', {{text}});
          times.push(performance.now() - t0);
        }}
        return {{times, total: performance.now() - start}};)", text_js, rounds));
    const nlohmann::json result = nlohmann::json::parse(page, nullptr, false);
    if (!result.is_object() || !result["times"].is_array()) {
        std::fprintf(stderr, "page run failed: %s\n", page.c_str());
        return 1;
    }
    // The page's clock may be coarsened, so the mean over the whole run is given beside the median.
    std::vector<double> bridge(result["times"].begin(), result["times"].end());
    const double bridge_mean = result["total"].get<double>() / rounds;

    const std::string body = nlohmann::json{{"text", text}}.dump();
    const std::string token = *sidecar->service_token();
    std::vector<double> direct;
    for (int i = 0; i < 20; ++i) direct_mask_ms(sidecar->port, token, body);
    for (int i = 0; i < rounds; ++i) direct.push_back(direct_mask_ms(sidecar->port, token, body));
    double direct_mean = 0;
    for (double d : direct) direct_mean += d / rounds;

    std::printf("2 KB mask via the page bridge, %d rounds:    median %7.3f ms, mean %7.3f ms\n", rounds,
                median(bridge), bridge_mean);
    std::printf("2 KB mask direct to the service, %d rounds:  median %7.3f ms, mean %7.3f ms\n", rounds,
                median(direct), direct_mean);
    std::printf("page bridge / direct ratio (means):            %7.2f\n", bridge_mean / direct_mean);
    stop_service_now(*sidecar);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::fflush(nullptr);
    _exit(0);  // the page and the supervisor thread are still live; nothing needs tearing down
}
