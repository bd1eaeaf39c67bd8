#pragma once
// The shell's side of the application handle: the two windows, the tray and the page calls.
// It wires things together; the work itself lives in the files it calls.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "core/commands/registry.hpp"
#include "core/host/app_handle.hpp"
#include "core/service/sidecar.hpp"
#include "shell/context.hpp"
#include "shell/page_view.hpp"
#include "shell/updater_plugin.hpp"

namespace oskra {

// Answers one command call; may be called from any thread, exactly once.
using CommandReply = std::function<void(Result<nlohmann::json>)>;
// Runs one command of the table; false when the name is not one of them.
using CommandInvoker = std::function<bool(const std::string& name, const nlohmann::json& args, CommandReply reply)>;

// The shell's per-user application-data directory: the user's data directory and the identifier.
std::optional<std::filesystem::path> user_app_data_dir();

class ShellApp final : public AppHandle, public BridgeRouter {
public:
    ShellApp(const AppContext& context, std::shared_ptr<Sidecar> sidecar);
    ~ShellApp() override;

    // Commands reach the dispatcher only once this is set (after the set-up hook).
    void set_command_invoker(CommandInvoker invoker) { m_invoker = std::move(invoker); }

    // The window of the manifest; created once, at start-up.
    void open_main_window();
    void open_about();
    void on_tray_menu(std::string_view id);

    PageView* main_window() const { return m_main.get(); }
    PageView* about_window() const { return m_about.get(); }
    WebKitWebContext* web_context() const { return m_web_context; }

    std::function<void()> on_main_page_loaded;

    // AppHandle
    void emit(std::string_view event, const nlohmann::json& payload) override;
    void show_main_window() override;
    void quit() override;
    [[noreturn]] void relaunch() override;
    void set_menubar_only(bool enabled) override;
    // Fails only when the menu cannot be made; a missing indicator library only loses the tray.
    [[nodiscard]] Result<void> build_tray() override;
    std::optional<std::filesystem::path> resource_dir() const override;
    std::optional<std::filesystem::path> app_data_dir() const override;

    // BridgeRouter
    void handle_call(PageView& view, const std::string& kind, const std::string& name, const nlohmann::json& args,
                     BridgeReply reply) override;

private:
    // One platform operation, with its arguments taken by its declaration.
    using ShellHandler = std::function<void(PageView& view, const Args& args, BridgeReply reply)>;
    struct BoundOperation {
        const ShellOperation* declared;
        ShellHandler run;
    };
    // Binds a handler to every declared platform operation; one without the other throws
    // std::logic_error, so a program that lacks one never starts.
    void bind_shell_operations();
    void handle_shell_call(PageView& view, const std::string& name, const nlohmann::json& args, BridgeReply reply);

    const AppContext& m_context;
    std::shared_ptr<Sidecar> m_sidecar;
    CommandInvoker m_invoker;
    WebKitWebContext* m_web_context = nullptr;
    std::unique_ptr<PageView> m_main;
    std::unique_ptr<PageView> m_about;
    UpdaterPlugin m_updater;
    Registry m_declared;
    std::map<std::string, BoundOperation, std::less<>> m_operations;
};

}  // namespace oskra
