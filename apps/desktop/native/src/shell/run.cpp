// Start-up and exit of the process: the port, the tokens, the shared service state, the context
// built on its own deep-stack thread, the windows, the set-up hook and the event loop.
#include "shell/run.hpp"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

#include <fmt/core.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "core/app/port.hpp"
#include "core/app/setup.hpp"
#include "core/app/single_instance.hpp"
#include "core/commands/dispatch.hpp"
#include "core/paths/paths.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/sidecar.hpp"
#include "core/store/secret_store.hpp"
#include "shell/context.hpp"
#include "shell/handoff.hpp"
#include "shell/shell_app.hpp"

namespace oskra {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
    std::optional<AppContext> context;
};

void* context_thread(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = build_context(embedded_pages());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[oskra-desktop] building the application context failed: %s\n", e.what());
        std::fflush(stderr);
        _exit(101);
    } catch (...) {
        std::fputs("[oskra-desktop] building the application context failed\n", stderr);
        std::fflush(stderr);
        _exit(101);
    }
    return nullptr;
}

// Building the context wants a deep stack; it gets a thread of its own and is waited for.
AppContext build_context_on_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_t thread;
    bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
                   pthread_create(&thread, &attr, context_thread, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        std::exit(101);
    }
    pthread_setname_np(thread, "oskra-context");
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    _exit(101);
}

std::int64_t epoch_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr const char* kUsage =
    "Usage: oskra\n"
    "\n"
    "Oskra takes personal data and secrets out of text and documents before you hand them to AI\n"
    "tools, and puts the real values back afterwards. Everything runs on this machine. It is a\n"
    "desktop application: it opens a window and a tray icon, and reads no other argument. Started\n"
    "again while it runs, it brings its window forward.\n"
    "\n"
    "Environment:\n"
    "  OSKRA_DATA_DIR  the folder for its settings, log and mappings\n"
    "  OSKRA_PORT      the loopback port of its masking service (8787 when free)\n";

// Arguments are not read, but one who asks how to use the program is answered.
bool asks_for_help() {
    const auto args = own_command_line();
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--help" || args[i] == "-h") return true;
    return false;
}

void watch_show_requests(ShellApp* app, int listen_fd) {
    g_unix_fd_add(
        listen_fd, G_IO_IN,
        +[](int fd, GIOCondition, gpointer data) -> gboolean {
            bool asked = false;
            while (take_show_request(fd)) asked = true;
            if (asked) static_cast<ShellApp*>(data)->show_main_window();
            return G_SOURCE_CONTINUE;
        },
        app);
}

}  // namespace

void run(const StartHook& started) {
    if (asks_for_help()) {
        std::fputs(kUsage, stdout);
        std::fflush(stdout);
        _exit(0);
    }
    // Before anything else is started: a newer version installed by the updater runs instead.
    struct UserDataDir final : AppHandle {
        std::optional<std::filesystem::path> app_data_dir() const override { return user_app_data_dir(); }
    };
    const std::string data_dir = resolve_paths(UserDataDir{}).data;
    hand_off_to_newer_install(data_dir, manifest().version);

    g_set_prgname("oskra");
    if (!gtk_init_check(nullptr, nullptr))
        die("error building Oskra Desktop: no display could be opened. Oskra is a desktop application and needs a "
            "graphical session (DISPLAY or WAYLAND_DISPLAY); see oskra --help");

    // A second launch touches neither the service, the store nor the pairing file: the program
    // already running shows its window instead.
    const InstanceClaim claim = claim_instance(data_dir);
    if (!claim.ours) {
        std::fputs(claim.asked ? "[oskra-desktop] Oskra is already running; its window was brought forward\n"
                               : "[oskra-desktop] Oskra is already running\n",
                   stderr);
        std::fflush(stderr);
        _exit(0);
    }

    std::uint16_t port = choose_port();
    auto sidecar = std::make_shared<Sidecar>(keychain_token("bridge-token"), keychain_token("agent-token"), port);

    static AppContext context = build_context_on_thread();

    g_set_application_name(std::string(context.manifest->product_name).c_str());

    // Lives until the process ends: worker threads and the supervisor may still use it at _exit.
    auto* app = new ShellApp(context, sidecar);
    // One line when the main page first finished loading: what start-up checks and benchmarks of
    // the installed program time it by.
    app->on_main_page_loaded = [] {
        static bool once = false;
        if (once) return;
        once = true;
        std::fprintf(stderr, "[oskra-desktop] main page loaded at %lld\n", static_cast<long long>(epoch_ms()));
    };
    if (started) started(*app);
    app->open_main_window();

    if (auto done = setup(sidecar, *app); !done)
        die(fmt::format("error while running Oskra Desktop: {}", done.error()));

    Registry registry;
    register_all_commands(registry);
    auto* dispatcher = new Dispatcher(std::move(registry), sidecar, app);
    app->set_command_invoker([dispatcher](const std::string& name, const nlohmann::json& args, CommandReply reply) {
        return dispatcher->invoke(name, args, std::move(reply));
    });

    if (claim.listen_fd >= 0) watch_show_requests(app, claim.listen_fd);

    gtk_main();

    // The exit event. _exit, not exit: the supervisor and the workers are still running and
    // must not meet destructors of objects they use.
    shutdown(*sidecar);
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace oskra
