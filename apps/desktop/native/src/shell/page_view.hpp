#pragma once
// One window with one web view showing one of our pages: its own content manager with the
// bridge, navigation and new-window refusal, file drops and the window operations pages may ask.
#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "shell/bridge_reply.hpp"
#include "shell/context.hpp"

namespace oskra {

class PageView;

// Receives every call a page makes through window.oskra, after the sender has been checked.
class BridgeRouter {
public:
    virtual ~BridgeRouter() = default;
    // kind: "command" (name is a command of the table) or "shell" (name is a platform operation).
    virtual void handle_call(PageView& view, const std::string& kind, const std::string& name,
                             const nlohmann::json& args, BridgeReply reply) = 0;
};

// Whether a URI belongs to the pages we serve, the only ones that may call or be navigated to.
bool is_own_page_uri(std::string_view uri);

class PageView {
public:
    PageView(WebKitWebContext* web_context, const AppContext& context, const WindowSpec& spec, BridgeRouter& router);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    const WindowSpec& spec() const { return m_spec; }
    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }

    // Un-minimise, show, focus.
    void present();
    void hide();

    // Calls window.__oskraDeliver(channel, name, payload) in the page, payload as an argument.
    void deliver(std::string_view channel, std::string_view name, const nlohmann::json& payload);

    void start_dragging();
    void toggle_maximize();
    [[nodiscard]] Result<void> set_size(const nlohmann::json& width, const nlohmann::json& height);

    // A close request: return true to keep the window (it is then the handler's to hide).
    std::function<bool()> on_close_request;
    // The window is gone (after a close that was not refused). Runs on the main thread.
    std::function<void()> on_destroyed;
    std::function<void()> on_load_finished;

private:
    void hold_size(int width, int height);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

    const WindowSpec& m_spec;
    BridgeRouter& m_router;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    struct LastPress {
        guint button = 0;
        int x_root = 0, y_root = 0;
        guint32 time = 0;
    } m_last_press;
};

}  // namespace oskra
