#include "shell/shell_app.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <fmt/core.h>
#include <gtk/gtk.h>

#include "core/app/single_instance.hpp"
#include "core/commands/dispatch.hpp"
#include "core/log/log.hpp"
#include "shell/blobs.hpp"
#include "shell/dialogs.hpp"
#include "shell/handoff.hpp"
#include "shell/main_thread.hpp"
#include "shell/scheme.hpp"
#include "shell/tray.hpp"
#include "shell/url_opener.hpp"

extern char** environ;

namespace oskra {

using json = nlohmann::json;

namespace {

std::filesystem::path executable_dir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

ShellApp::ShellApp(const AppContext& context, std::shared_ptr<Sidecar> sidecar)
    : m_context(context), m_sidecar(std::move(sidecar)), m_updater(context, m_sidecar) {
    // The pages' local storage and caches live beside the program's own data, per user.
    auto data = app_data_dir();
    std::string base = data ? data->string() : std::string(g_get_tmp_dir()) + "/oskra";
    std::string cache = std::string(g_get_user_cache_dir()) + "/" + std::string(context.manifest->identifier);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(m_web_context, context);
}

ShellApp::~ShellApp() {
    m_about.reset();
    m_main.reset();
    g_object_unref(m_web_context);
}

void ShellApp::open_main_window() {
    if (m_main) return;
    m_main = std::make_unique<PageView>(m_web_context, m_context, m_context.manifest->main_window, *this);
    m_main->on_close_request = [this] {
        m_main->hide();
        std::fputs("[oskra-desktop] window closed — parked in the menu bar\n", stderr);
        return true;
    };
    m_main->on_load_finished = [this] {
        if (on_main_page_loaded) on_main_page_loaded();
    };
}

void ShellApp::open_about() {
    if (m_about) return m_about->present();
    m_about = std::make_unique<PageView>(m_web_context, m_context, m_context.manifest->about_window, *this);
    m_about->on_destroyed = [this] {
        // Still inside the window's own signal; let it finish before the view goes.
        g_idle_add(
            +[](gpointer self) -> gboolean {
                auto* app = static_cast<ShellApp*>(self);
                if (app->m_about && !app->m_about->window()) app->m_about.reset();
                return G_SOURCE_REMOVE;
            },
            this);
    };
}

void ShellApp::on_tray_menu(std::string_view id) {
    if (id == "show") {
        show_main_window();
    } else if (id == "hide") {
        if (m_main) m_main->hide();
    } else if (id == "check-updates") {
        show_main_window();
        emit("check-updates", nullptr);
    } else if (id == "about") {
        open_about();
    } else if (id == "quit") {
        quit();
    }
}

Result<void> ShellApp::build_tray() {
    std::string dir = m_sidecar->dir();
    return oskra::build_tray({
        .on_menu = [this](std::string_view id) { on_tray_menu(id); },
        .log = [dir](const std::string& line) { log_line(dir, line); },
        .png = embedded_blob("tray.png"),
    });
}

void ShellApp::emit(std::string_view event, const json& payload) {
    run_on_main([this, name = std::string(event), payload] {
        for (PageView* view : {m_main.get(), m_about.get()})
            if (view) view->deliver("event", name, payload);
    });
}

void ShellApp::show_main_window() {
    if (m_main) m_main->present();
}

void ShellApp::quit() {
    g_main_context_invoke(
        nullptr,
        +[](gpointer) -> gboolean {
            if (gtk_main_level() > 0) gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
}

void ShellApp::relaunch() {
    // A new process, not exec: the old service watches its parent's pid and must see it end.
    // The program file is started again; when an update is installed it hands over to it. The
    // data folder is let go first, or the new process would find it taken and end.
    release_instance();
    auto args = own_command_line();
    auto argv = argv_of(args);
    const std::string exe = own_executable();

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ) != 0)
        std::fprintf(stderr, "[oskra-desktop] relaunch failed\n");
    posix_spawnattr_destroy(&attr);
    std::fflush(nullptr);
    _exit(0);
}

void ShellApp::set_menubar_only(bool enabled) {
    if (enabled) show_main_window();
}

std::optional<std::filesystem::path> ShellApp::resource_dir() const {
    auto dir = executable_dir() / ".." / "lib" / "oskra" / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
    return std::nullopt;
}

std::optional<std::filesystem::path> user_app_data_dir() {
    const char* base = g_get_user_data_dir();
    if (!base || !*base) return std::nullopt;
    return std::filesystem::path(base) / std::string(manifest().identifier);
}

std::optional<std::filesystem::path> ShellApp::app_data_dir() const { return user_app_data_dir(); }

void ShellApp::handle_call(PageView& view, const std::string& kind, const std::string& name, const json& args,
                           BridgeReply reply) {
    if (kind == "shell") return handle_shell_call(view, name, args, std::move(reply));
    if (kind != "command") return reply.reject(fmt::format("unknown call kind {}", kind));
    if (!m_invoker) return reply.reject(unknown_command_text(name));

    // The dispatcher may answer from a worker; the page's promise is settled on the main thread.
    auto shared = std::make_shared<BridgeReply>(reply);
    CommandReply answer = [shared](Result<json> result) {
        run_on_main([shared, result = std::move(result)] { (*shared)(result); });
    };
    if (!m_invoker(name, args, std::move(answer))) reply.reject(unknown_command_text(name));
}

void ShellApp::handle_shell_call(PageView& view, const std::string& name, const json& args, BridgeReply reply) {
    const json options = args.is_object() ? args : json::object();
    auto text = [&](const char* key) {
        auto it = options.find(key);
        return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (name == "dialog.open") return open_file_dialog(view.window(), options, std::move(reply));
    if (name == "dialog.message") return message_dialog(view.window(), options, MessageButtons::Ok, std::move(reply));
    if (name == "dialog.ask") return message_dialog(view.window(), options, MessageButtons::YesNo, std::move(reply));
    if (name == "dialog.confirm")
        return message_dialog(view.window(), options, MessageButtons::OkCancel, std::move(reply));
    if (name == "openUrl") return open_url(text("url"), std::move(reply));
    if (name == "clipboard.writeText") {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        std::string value = text("text");
        gtk_clipboard_set_text(clipboard, value.c_str(), static_cast<gint>(value.size()));
        // Hand the text to the clipboard manager so it outlives the window and the program.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        gtk_clipboard_store(clipboard);
        return reply.resolve_empty();
    }
    if (name == "window.startDragging") {
        view.start_dragging();
        return reply.resolve_empty();
    }
    if (name == "window.toggleMaximize") {
        view.toggle_maximize();
        return reply.resolve_empty();
    }
    if (name == "window.setSize") {
        auto done = view.set_size(options.value("width", json()), options.value("height", json()));
        if (!done) return reply.reject(done.error());
        return reply.resolve_empty();
    }
    if (name == "app.version") return reply.resolve(std::string(m_context.manifest->version));
    if (name == "updater.check") return m_updater.check(std::move(reply));
    if (name == "updater.downloadAndInstall") {
        // Progress goes to the page that asked, if its window is still there.
        PageView* asker = &view;
        return m_updater.download_and_install(
            [this, asker](const json& event) {
                if (asker == m_main.get() || asker == m_about.get()) asker->deliver("updater", "progress", event);
            },
            std::move(reply));
    }
    reply.reject(fmt::format("unknown operation {}", name));
}

}  // namespace oskra
