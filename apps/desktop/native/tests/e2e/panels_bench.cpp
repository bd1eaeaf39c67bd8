// How long the main window takes to show the Settings view and the Protection panel after a
// click on their tabs: the real shell, the real main page and the real masking service, with a
// usage log of some weeks' work for the Protection tally to read. Timed inside the page from the
// click to the next painted frame (for Protection, the frame after the re-read tally is painted);
// the switch back to the Text tab is timed the same way, as the reference of a plain tab change,
// and the page's own share (script, style and layout, before the frame is drawn) is given apart.
// Runs under a display (with-display.sh). Usage: oskra_panels_bench <server.js> [rounds] [log rows]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_args.hpp"
#include "live_page.hpp"

namespace {

using namespace oskra;
using namespace oskra::e2e;

// Rows as the pages write them, over the last four weeks, so the tally has real work to do.
void write_usage_log(const std::string& data, int rows) {
    std::ofstream out(data + "/usage.jsonl");
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (int i = 0; i < rows; ++i) {
        const long long ts = now - static_cast<long long>(i) * 2'419'200'000LL / rows;
        if (i % 3 == 2)
            out << fmt::format(
                       R"({{"appVersion":"0.14.0","eventId":"e{}","installId":"x","ms":12,"op":"unmaskText","ok":true,"os":"linux","ts":{},"v":1}})",
                       i, ts)
                << '\n';
        else
            out << fmt::format(
                       R"({{"appVersion":"0.14.0","counts":{{"email":{},"iban":1,"person":2,"phone":{}}},"eventId":"e{}","inLen":"<1k","installId":"x","ms":40,"op":"{}","ok":true,"os":"linux","ts":{},"v":1}})",
                       1 + i % 4, i % 2, i, i % 5 == 0 ? "maskFile" : "maskText", ts)
                << '\n';
    }
}

void print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-48s median %6.1f ms, p90 %6.1f ms, max %6.1f ms (n=%zu)\n", what, median(v),
                v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::filesystem::exists(argv[1])) {
        std::fprintf(stderr, "usage: oskra_panels_bench <server.js> [rounds] [log rows]\n");
        return 2;
    }
    const int rounds = count_argument(argc, argv, 2, 30, 5);
    const int rows = count_argument(argc, argv, 3, 5000, 0);
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    LivePage live(argv[1], "panels-bench", [&](const std::string& data) { write_usage_log(data, rows); });
    if (!live.up()) {
        std::fprintf(stderr, "the page or the service did not come up\n");
        return 1;
    }
    // Onboarded once, then each round opens the view from the Text tab.
    live.eval(R"(
        localStorage.setItem('oskra.onboarded', '1');
        localStorage.setItem('oskra.coach', 'done');
        return true;)");
    live.reload();
    const std::string result = live.eval(fmt::format(R"(
        const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const until = async (ok) => {{ while (!ok()) await new Promise((r) => setTimeout(r, 1)); }};
        await until(() => !document.getElementById('app').hidden);
        const painted = () => performance.getEntriesByName('oskra:protection-painted').length;
        const settings = [], protection = [], text = [], settingsLaid = [], protectionLaid = [];
        const laid = () => document.body.offsetHeight;
        for (let i = 0; i < {}; i++) {{
          document.getElementById('tab-text').click();
          await frame();
          let t0 = performance.now();
          document.getElementById('tab-settings').click();
          laid();
          settingsLaid.push(performance.now() - t0);
          await frame();
          settings.push(performance.now() - t0);

          t0 = performance.now();
          document.getElementById('tab-text').click();
          await frame();
          text.push(performance.now() - t0);

          document.getElementById('tab-text').click();
          await frame();
          const before = painted();
          t0 = performance.now();
          document.getElementById('tab-dash').click();
          await until(() => painted() > before);
          laid();
          protectionLaid.push(performance.now() - t0);
          await frame();
          protection.push(performance.now() - t0);
        }}
        const stats = [];
        for (let i = 0; i < {}; i++) {{
          const t0 = performance.now();
          await window.oskra.invoke('protection_stats');
          stats.push(performance.now() - t0);
        }}
        return {{ settings, protection, text, settingsLaid, protectionLaid, stats, summary: document.getElementById('protSummary').textContent }};)",
                                                     rounds, rounds));
    const nlohmann::json r = nlohmann::json::parse(result, nullptr, false);
    if (!r.is_object() || !r["settings"].is_array()) {
        std::fprintf(stderr, "page run failed: %s\n", result.c_str());
        return 1;
    }
    std::printf("usage log of %d rows: %s\n", rows, r["summary"].get<std::string>().c_str());
    print("Text tab -> Settings view painted:", {r["settings"].begin(), r["settings"].end()});
    print("Text tab -> Protection tally re-read, painted:", {r["protection"].begin(), r["protection"].end()});
    print("Settings -> Text tab painted (for reference):", {r["text"].begin(), r["text"].end()});
    print("Settings: click to laid out, before the frame:", {r["settingsLaid"].begin(), r["settingsLaid"].end()});
    print("Protection: click to tally laid out:", {r["protectionLaid"].begin(), r["protectionLaid"].end()});
    print("protection_stats from the page, alone:", {r["stats"].begin(), r["stats"].end()});
    live.finish();
}
