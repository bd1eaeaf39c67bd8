#pragma once
// The real shell showing the real main page, with the real masking service behind it, for the
// benchmarks that time the page under a display (with-display.sh). Header-only, like e2e_support.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include "../shell/page_eval.hpp"
#include "core/commands/dispatch.hpp"
#include "core/service/environment.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "e2e_support.hpp"
#include "shell/context.hpp"
#include "shell/page_table.hpp"
#include "shell/shell_app.hpp"

namespace oskra::e2e {

// Blocks in the main loop as gtk_main does (a polling loop would add its own latency to every
// hop); a periodic wake-up lets the deadline be checked.
inline void spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    const guint tick = g_timeout_add(
        50, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
}

class LivePage {
public:
    // A fresh data folder (prepared by `seed` before the service starts), the service on a free
    // port, and the main window once its page has loaded and the service is ready.
    LivePage(const std::string& server_js, const char* name, const std::function<void(const std::string&)>& seed = {}) {
        std::string tmpl = fmt::format("/tmp/oskra-{}-XXXXXX", name);
        data = ::mkdtemp(tmpl.data());
        if (seed) seed(data);
        sidecar = std::make_shared<Sidecar>("bench-bridge-token", "bench-agent-token", free_port());
        sidecar->set_dir(data);
        sidecar->set_lite(data + "/no-lite");
        recompose_env(*sidecar);
        std::thread(supervise, sidecar, ServiceCommand{"node", server_js, data}).detach();

        static AppContext context = build_context(embedded_pages());
        m_app = std::make_unique<ShellApp>(context, sidecar);
        Registry registry;
        register_all_commands(registry);
        m_dispatcher.emplace(std::move(registry), sidecar, m_app.get());
        m_app->set_command_invoker([this](const std::string& cmd, const nlohmann::json& args, CommandReply reply) {
            return m_dispatcher->invoke(cmd, args, std::move(reply));
        });
        m_app->on_main_page_loaded = [this] { m_loaded = true; };
        m_app->open_main_window();
        spin_until([&] { return m_loaded && sidecar->service_token().has_value(); });
    }

    bool up() const { return m_loaded && sidecar->service_token().has_value(); }
    WebKitWebView* view() const { return m_app->main_window()->view(); }

    // Runs the body of an async function in the page; its result as JSON text.
    std::string eval(const std::string& body) {
        test::PageAnswer answer;
        test::start_eval(view(), body, answer);
        spin_until([&] { return answer.done; }, std::chrono::seconds(120));
        if (answer.failed) return fmt::format("{{\"error\":{}}}", nlohmann::json(answer.text).dump());
        return answer.text;
    }

    void reload() {
        m_loaded = false;
        webkit_web_view_reload(view());
        spin_until([&] { return m_loaded; });
    }

    // The page and the supervisor thread are still live; nothing needs tearing down.
    [[noreturn]] void finish(int status = 0) {
        stop_service_now(*sidecar);
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
        std::fflush(nullptr);
        _exit(status);
    }

    std::string data;
    std::shared_ptr<Sidecar> sidecar;

private:
    std::unique_ptr<ShellApp> m_app;
    std::optional<Dispatcher> m_dispatcher;
    bool m_loaded = false;
};

}  // namespace oskra::e2e
