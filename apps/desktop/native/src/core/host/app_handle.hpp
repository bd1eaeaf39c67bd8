#pragma once
// What the core layer may ask of the shell. Core never includes GTK; tests fake this.
// Add a method with a harmless default body so that both layers keep compiling while one side
// catches up.
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace oskra {

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // Pushes a named event to the main window's listeners. Safe from any thread.
    virtual void emit(std::string_view event, const nlohmann::json& payload) {
        (void)event;
        (void)payload;
    }
    // Main thread only.
    virtual void show_main_window() {}
    // Ends the event loop; the exit path stops the service and exits with status 0.
    virtual void quit() {}
    // Replaces the process with a fresh start of the same executable. Does not return on success.
    virtual void relaunch() {}
    // Whether closing the main window leaves the program in the tray only.
    virtual void set_menubar_only(bool enabled) { (void)enabled; }
    // The installed resource folder, when the program runs from an installation.
    virtual std::optional<std::filesystem::path> resource_dir() const { return std::nullopt; }
    // The per-user application-data directory ($XDG_DATA_HOME or ~/.local/share, plus the identifier).
    virtual std::optional<std::filesystem::path> app_data_dir() const { return std::nullopt; }
    // Builds the tray icon and its menu. Called once by the set-up hook, on the main thread; a menu
    // that cannot be created is an error that ends start-up.
    [[nodiscard]] virtual Result<void> build_tray() { return {}; }
};

}  // namespace oskra
