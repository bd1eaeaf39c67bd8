/*
 * Implements the shell's application handle. It builds a WebKit web context with per-user data and
 * cache folders and the page scheme, owns the main and about page views, routes page calls and
 * carries out the handle's actions. Page calls enter at handle_call: "shell" calls go through the
 * operation table that bind_shell_operations fills at construction, and "command" calls go to the
 * invoker set later, with answers brought back to the main thread. The constructor relies on
 * m_sidecar being declared before m_updater, which is built from it in the initializer list.
 */
#include "shell/shell_app.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <fmt/core.h>
#include <gtk/gtk.h>

#include "core/app/single_instance.hpp"
#include "core/commands/dispatch.hpp"
#include "core/commands/groups.hpp"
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

// If /proc/self/exe cannot be read, the empty path makes resource_dir look for
// "../lib/oskra/resources" relative to the working directory.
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
    // Without a user data directory, the pages' storage falls back to an "oskra" folder in the
    // temporary directory.
    std::string base = data ? data->string() : std::string(g_get_tmp_dir()) + "/oskra";
    // The cache goes in the user's cache directory, under the manifest identifier.
    std::string cache = std::string(g_get_user_cache_dir()) + "/" + std::string(context.manifest->identifier);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(manager);
    // The web context keeps its own hold on the manager; only the local reference is dropped.
    g_object_unref(manager);
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_page_scheme(m_web_context, context);
    // Runs last and may throw std::logic_error, so a mismatched operation table stops
    // construction.
    bind_shell_operations();
}

// Both views are destroyed before the web context they were built on is released.
ShellApp::~ShellApp() {
    m_about.reset();
    m_main.reset();
    g_object_unref(m_web_context);
}

void ShellApp::open_main_window() {
    // Later calls do nothing; the view made first stays for the whole run.
    if (m_main) return;
    m_main = std::make_unique<PageView>(m_web_context, m_context, m_context.manifest->main_window, *this);
    // Returning true keeps the window from closing: it is only hidden, and the view survives so
    // the tray can present it again.
    m_main->on_close_request = [this] {
        m_main->hide();
        std::fputs("[oskra-desktop] window closed — parked in the menu bar\n", stderr);
        return true;
    };
    // on_main_page_loaded is read at each load, so a hook set after the window opens is still
    // called.
    m_main->on_load_finished = [this] {
        if (on_main_page_loaded) on_main_page_loaded();
    };
}

void ShellApp::open_about() {
    // A second request only brings the existing about window to the front.
    if (m_about) return m_about->present();
    m_about = std::make_unique<PageView>(m_web_context, m_context, m_context.manifest->about_window, *this);
    m_about->on_destroyed = [this] {
        // Still inside the window's own signal; let it finish before the view goes.
        g_idle_add(
            +[](gpointer self) -> gboolean {
                auto* app = static_cast<ShellApp*>(self);
                // The view is dropped only if its window is really gone; the shell must outlive
                // this idle source, since the source holds this as a raw pointer.
                if (app->m_about && !app->m_about->window()) app->m_about.reset();
                return G_SOURCE_REMOVE;
            },
            this);
    };
}

void ShellApp::on_tray_menu(std::string_view id) {
    // The ids match the tray menu's entries; any other id is ignored.
    if (id == "show") {
        show_main_window();
    } else if (id == "hide") {
        if (m_main) m_main->hide();
    } else if (id == "check-updates") {
        show_main_window();
        // The event goes out with a JSON null payload, after the main window is shown.
        emit("check-updates", nullptr);
    } else if (id == "about") {
        open_about();
    } else if (id == "quit") {
        quit();
    }
}

[[nodiscard]] Result<void> ShellApp::build_tray() {
    // The directory is copied into the log callback, so logging does not reach back into the
    // shell.
    std::string dir = m_sidecar->dir();
    return oskra::build_tray({
        .on_menu = [this](std::string_view id) { on_tray_menu(id); },
        .log = [dir](const std::string& line) { log_line(dir, line); },
        .png = embedded_blob("tray.png"),
    });
}

void ShellApp::emit(std::string_view event, const json& payload) {
    // May be called from any thread; the name is copied because the string_view may not outlive
    // the queued task.
    run_on_main([this, name = std::string(event), payload] {
        // Each open view gets the event; a view that is not open is skipped.
        for (PageView* view : {m_main.get(), m_about.get()})
            if (view) view->deliver("event", name, payload);
    });
}

void ShellApp::show_main_window() {
    if (m_main) m_main->present();
}

void ShellApp::quit() {
    // On the default main context: run at once if the caller owns it, otherwise queued. The level
    // check keeps gtk_main_quit from being called when no loop is running.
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
    // argv points into args, so args must stay alive until the spawn below.
    auto argv = argv_of(args);
    const std::string exe = own_executable();

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals, every signal at its default action, and in a new
    // session, so none of this process's signal state carries over.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid;
    // A failed spawn is only logged; this process exits either way.
    if (posix_spawn(&pid, exe.c_str(), nullptr, &attr, argv.data(), environ) != 0)
        std::fprintf(stderr, "[oskra-desktop] relaunch failed\n");
    posix_spawnattr_destroy(&attr);
    // stdio is flushed by hand because _exit skips destructors and atexit handlers.
    std::fflush(nullptr);
    _exit(0);
}

void ShellApp::set_menubar_only(bool enabled) {
    // Only turning it on has an effect, and that effect is showing the main window.
    if (enabled) show_main_window();
}

std::optional<std::filesystem::path> ShellApp::resource_dir() const {
    // For example, /usr/bin/oskra gives /usr/bin/../lib/oskra/resources.
    auto dir = executable_dir() / ".." / "lib" / "oskra" / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return dir;
    return std::nullopt;
}

std::optional<std::filesystem::path> user_app_data_dir() {
    const char* base = g_get_user_data_dir();
    // A null or empty user data directory gives no path.
    if (!base || !*base) return std::nullopt;
    return std::filesystem::path(base) / std::string(manifest().identifier);
}

std::optional<std::filesystem::path> ShellApp::app_data_dir() const { return user_app_data_dir(); }

void ShellApp::handle_call(PageView& view, const std::string& kind, const std::string& name, const json& args,
                           BridgeReply reply) {
    if (kind == "shell") return handle_shell_call(view, name, args, std::move(reply));
    // Any kind other than "shell" or "command" is rejected.
    if (kind != "command") return reply.reject(fmt::format("unknown call kind {}", kind));
    // Until set_command_invoker is called, every command is rejected as unknown.
    if (!m_invoker) return reply.reject(unknown_command_text(name));

    // The dispatcher may answer from a worker; the page's promise is settled on the main thread.
    auto shared = std::make_shared<BridgeReply>(reply);
    CommandReply answer = [shared](Result<json> result) {
        run_on_main([shared, result = std::move(result)] { (*shared)(result); });
    };
    // When the invoker does not know the name it returns false, and the reply is rejected here.
    if (!m_invoker(name, args, std::move(answer))) reply.reject(unknown_command_text(name));
}

void ShellApp::bind_shell_operations() {
    // Makes one handler per button set; dialog.message, dialog.ask and dialog.confirm differ only
    // in their buttons.
    auto message = [](MessageButtons buttons) {
        return [buttons](PageView& view, const Args& args, BridgeReply reply) {
            message_dialog(view.window(), args.raw(), buttons, std::move(reply));
        };
    };
    // Wraps a no-argument view action, such as start_dragging, so it resolves with an empty reply
    // once the action has run.
    auto done = [](void (PageView::*act)()) {
        return [act](PageView& view, const Args&, BridgeReply reply) {
            (view.*act)();
            reply.resolve_empty();
        };
    };
    const std::map<std::string_view, ShellHandler> handlers{
        {"dialog.open", [](PageView& view, const Args& args,
                           BridgeReply reply) { open_file_dialog(view.window(), args.raw(), std::move(reply)); }},
        {"dialog.message", message(MessageButtons::Ok)},
        {"dialog.ask", message(MessageButtons::YesNo)},
        {"dialog.confirm", message(MessageButtons::OkCancel)},
        {"openUrl",
         [](PageView&, const Args& args, BridgeReply reply) { open_url(args.text("url"), std::move(reply)); }},
        {"clipboard.writeText",
         [](PageView&, const Args& args, BridgeReply reply) {
             GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
             const std::string value = args.text("text");
             // The length is passed explicitly, so the text is not cut at an embedded NUL.
             gtk_clipboard_set_text(clipboard, value.c_str(), static_cast<gint>(value.size()));
             // Hand the text to the clipboard manager so it outlives the window and the program.
             gtk_clipboard_set_can_store(clipboard, nullptr, 0);
             gtk_clipboard_store(clipboard);
             reply.resolve_empty();
         }},
        {"window.startDragging", done(&PageView::start_dragging)},
        {"window.toggleMaximize", done(&PageView::toggle_maximize)},
        {"window.setSize",
         [](PageView& view, const Args& args, BridgeReply reply) {
             auto sized = view.set_size(args.any("width"), args.any("height"));
             if (!sized) return reply.reject(sized.error());
             reply.resolve_empty();
         }},
        {"app.version", [this](PageView&, const Args&,
                               BridgeReply reply) { reply.resolve(std::string(m_context.manifest->version)); }},
        {"updater.check", [this](PageView&, const Args&, BridgeReply reply) { m_updater.check(std::move(reply)); }},
        {"updater.downloadAndInstall",
         [this](PageView& view, const Args&, BridgeReply reply) {
             // Progress goes to the page that asked, if its window is still there.
             PageView* asker = &view;
             // The asking view may be gone before progress arrives, so the pointer is compared
             // with the current views before it is used.
             m_updater.download_and_install(
                 [this, asker](const json& event) {
                     if (asker == m_main.get() || asker == m_about.get()) asker->deliver("updater", "progress", event);
                 },
                 std::move(reply));
         }},
    };
    // m_operations keeps pointers to the declarations held by m_declared, so they must stay where
    // they are after this call.
    register_shell_operations(m_declared);
    for (const ShellOperation& declared : m_declared.shell_operations()) {
        auto handler = handlers.find(declared.name);
        // A declared operation without a handler throws here.
        if (handler == handlers.end()) throw std::logic_error("no handler for the platform operation " + declared.name);
        m_operations.emplace(declared.name, BoundOperation{&declared, handler->second});
    }
    // The reverse check: a handler whose name was never declared also throws.
    for (const auto& [name, handler] : handlers)
        if (!m_declared.find_shell_operation(name))
            throw std::logic_error("a handler for the undeclared platform operation " + std::string(name));
}

void ShellApp::handle_shell_call(PageView& view, const std::string& name, const json& args, BridgeReply reply) {
    auto operation = m_operations.find(name);
    if (operation == m_operations.end()) return reply.reject(fmt::format("unknown operation {}", name));
    // The arguments are checked against the declaration first; the rejection text comes from
    // take_args.
    Result<Args> taken = take_args(name, operation->second.declared->args, args);
    if (!taken) return reply.reject(taken.error());
    operation->second.run(view, *taken, std::move(reply));
}

}  // namespace oskra
