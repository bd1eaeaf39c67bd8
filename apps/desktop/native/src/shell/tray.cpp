#include "shell/tray.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <functional>

#include <fmt/core.h>
#include <gtk/gtk.h>

namespace oskra {

namespace {

// The few entry points we use, with the C signatures of the indicator libraries.
struct Indicator {
    using New = void* (*)(const char* id, const char* icon_name, int category);
    using SetStatus = void (*)(void* indicator, int status);
    using SetMenu = void (*)(void* indicator, GtkMenu* menu);
    using SetIconFull = void (*)(void* indicator, const char* icon_name, const char* description);
    using SetIconThemePath = void (*)(void* indicator, const char* path);
    using SetLabel = void (*)(void* indicator, const char* label, const char* guide);
    using SetTitle = void (*)(void* indicator, const char* title);

    New create = nullptr;
    SetStatus set_status = nullptr;
    SetMenu set_menu = nullptr;
    SetIconFull set_icon_full = nullptr;
    SetIconThemePath set_icon_theme_path = nullptr;
    SetLabel set_label = nullptr;
    SetTitle set_title = nullptr;

    static constexpr int kCategoryApplicationStatus = 0;
    static constexpr int kStatusActive = 1;
};

[[nodiscard]] Result<Indicator> load_indicator() {
    void* lib = nullptr;
    for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) return fail("neither libayatana-appindicator3 nor libappindicator3 is installed");
    Indicator in;
    auto sym = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        return fn != nullptr;
    };
    if (!sym(in.create, "app_indicator_new") || !sym(in.set_status, "app_indicator_set_status") ||
        !sym(in.set_menu, "app_indicator_set_menu") || !sym(in.set_icon_full, "app_indicator_set_icon_full") ||
        !sym(in.set_icon_theme_path, "app_indicator_set_icon_theme_path") ||
        !sym(in.set_label, "app_indicator_set_label") || !sym(in.set_title, "app_indicator_set_title"))
        return fail("the indicator library lacks an expected function");
    return in;
}

struct MenuEntry {
    const char* id;
    const char* label;
};
constexpr MenuEntry kEntries[] = {
    {"show", "Open Oskra"},   {"hide", "Hide window"}, {"check-updates", "Check for Updates…"},
    {"about", "About Oskra"}, {nullptr, nullptr},  // separator
    {"quit", "Quit Oskra"},
};

// The indicator takes an icon by name from a folder, so the image is written out once.
[[nodiscard]] Result<std::string> write_icon(std::string_view png) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    bool ok = loader &&
              gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
              gdk_pixbuf_loader_close(loader, &error);
    if (loader) {
        if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
    if (!ok) {
        std::string text = error ? error->message : "unknown image error";
        if (error) g_error_free(error);
        return fail(text);
    }
    const char* runtime = g_get_user_runtime_dir();
    // One folder per user, rewritten at every start, so nothing piles up in the runtime folder.
    std::string dir = fmt::format("{}/studio.mq.oskra-tray", runtime);
    g_mkdir_with_parents(dir.c_str(), 0700);
    std::string path = dir + "/oskra-tray.png";
    if (!g_file_set_contents(path.c_str(), png.data(), static_cast<gssize>(png.size()), &error)) {
        std::string text = error ? error->message : "cannot write the tray image";
        if (error) g_error_free(error);
        return fail(text);
    }
    return dir;
}

}  // namespace

[[nodiscard]] Result<void> build_tray(const TrayOptions& options) {
    using MenuHandler = std::function<void(std::string_view)>;
    GtkWidget* menu = gtk_menu_new();
    if (!menu) return fail("cannot create the tray menu");
    // The menu owns the handler its items call, so it goes with the menu (and with its items on the
    // error path below) and lives as long as the tray otherwise.
    auto* on_menu = new MenuHandler(options.on_menu);
    g_object_set_data_full(
        G_OBJECT(menu), "oskra-on-menu", on_menu, +[](gpointer handler) { delete static_cast<MenuHandler*>(handler); });
    for (const auto& entry : kEntries) {
        GtkWidget* item = entry.id ? gtk_menu_item_new_with_label(entry.label) : gtk_separator_menu_item_new();
        if (!item) {
            gtk_widget_destroy(menu);  // with its items and the handler
            return fail("cannot create a tray menu item");
        }
        if (entry.id) {
            g_object_set_data(G_OBJECT(item), "oskra-id", const_cast<char*>(entry.id));
            g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* chosen, gpointer data) {
                                 auto* handler = static_cast<MenuHandler*>(data);
                                 (*handler)(static_cast<const char*>(g_object_get_data(G_OBJECT(chosen), "oskra-id")));
                             }),
                             on_menu);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);

    auto icon_dir = write_icon(options.png);
    if (!icon_dir) options.log(fmt::format("[oskra-desktop] tray icon failed: {}", icon_dir.error()));
    auto indicator = load_indicator();
    if (!indicator) {
        options.log(fmt::format("[oskra-desktop] tray build failed: {}", indicator.error()));
        return {};
    }
    void* tray = indicator->create("oskra", "", Indicator::kCategoryApplicationStatus);
    if (!tray) {
        options.log("[oskra-desktop] tray build failed: the indicator could not be created");
        return {};
    }
    indicator->set_title(tray, "Oskra");
    indicator->set_menu(tray, GTK_MENU(menu));
    if (icon_dir) {
        // Where no tray host is on the session bus, the indicator library falls back to a status
        // icon and looks for this folder in the default icon theme's search path; its loop only
        // stops at a match and otherwise reads on past the end of that list (a crash, or garbage
        // read, depending on what follows it on the heap). The folder is put there first, so the
        // search always ends at it.
        gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), icon_dir->c_str());
        indicator->set_icon_theme_path(tray, icon_dir->c_str());
        indicator->set_icon_full(tray, "oskra-tray", "Oskra");
    } else {
        indicator->set_label(tray, "⟦o⟧", "⟦o⟧");
    }
    indicator->set_status(tray, Indicator::kStatusActive);
    options.log("[oskra-desktop] menu bar item ready");
    return {};
}

}  // namespace oskra
