/*
 * Builds one top-level GTK window around a WebKit view that loads one embedded page, and carries
 * calls both ways between that page and the native side. Page calls arrive as script messages on
 * the bridge handler; they are checked for sender and shape and passed to the BridgeRouter with a
 * reply object. Native events go back through deliver, which calls a global function in the page.
 * Navigation away from our origin, new windows and most context-menu entries are refused. The
 * destroy handler clears m_window and m_view, after which the window operations return early.
 */
#include "shell/page_view.hpp"

#include <cmath>
#include <string>

#include <fmt/core.h>

#include "shell/bridge_script.hpp"
#include "shell/file_drop.hpp"

namespace oskra {

using json = nlohmann::json;

bool is_own_page_uri(std::string_view uri) {
    return uri.starts_with(kPageOrigin) && uri.size() > kPageOrigin.size() && uri[kPageOrigin.size()] == '/';
}

namespace {

// Only our own pages are ever shown; everything else is refused, never opened in the view.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Returning FALSE leaves response decisions to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Navigation to anything but our own pages, or with no URI, is ignored rather than opened.
    if (uri && is_own_page_uri(uri)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Returning no widget means WebKit creates no new view, whatever the page asks.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// Editing entries stay (the pages are mostly text fields); navigation, reload and inspection go.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
    // Outside editable fields and selections, returning TRUE suppresses the menu entirely.
    if (!webkit_hit_test_result_context_is_editable(hit) && !webkit_hit_test_result_context_is_selection(hit))
        return TRUE;
    // The list is copied because removing items changes the menu's own list while it is being
    // walked.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* i = items; i; i = i->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
        switch (webkit_context_menu_item_get_stock_action(item)) {
            case WEBKIT_CONTEXT_MENU_ACTION_COPY:
            case WEBKIT_CONTEXT_MENU_ACTION_CUT:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
            case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
            case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
            case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
            case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
            case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
            case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
            case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: break;
            // Separators carry no action and are kept; any other item without a stock action is
            // removed.
            case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
                if (webkit_context_menu_item_is_separator(item)) break;
                [[fallthrough]];
            default: webkit_context_menu_remove(menu, item);
        }
    }
    g_list_free(items);
    // If nothing is left, returning TRUE keeps an empty menu from appearing.
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

PageView::PageView(WebKitWebContext* web_context, const AppContext& context, const WindowSpec& spec,
                   BridgeRouter& router)
    : m_spec(spec), m_router(router) {
    m_content = webkit_user_content_manager_new();
    std::string allow = std::string(kPageOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    std::string source(bridge_script());
    // The bridge is injected into the top frame at document start, so it exists before any page
    // script runs.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(m_content, script);
    webkit_user_script_unref(script);
    // The null world name registers the handler in the default script world, where the page's own
    // scripts run.
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, kBridgeHandler, nullptr);
    // The detailed signal name limits on_message to messages sent to this one handler.
    g_signal_connect(m_content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
                     G_CALLBACK(on_message), this);

    // The content manager is passed at construction, so the view uses the bridge set up above.
    m_view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", m_content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(m_view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    // Drop events reach the page on channel "drag" with an empty name.
    attach_file_drop(GTK_WIDGET(m_view), [this](const json& event) { deliver("drag", "", event); });

    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, std::string(spec.title).c_str());
    gtk_window_set_default_size(m_window, spec.width, spec.height);
    // A minimum is set only when both dimensions are positive. The main window gets 940×600; the
    // about window, with 0×0, gets none.
    if (spec.min_width > 0 && spec.min_height > 0) {
        GdkGeometry hints{};
        hints.min_width = spec.min_width;
        hints.min_height = spec.min_height;
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    // A window the user cannot resize is held at one size by equal minimum and maximum hints; a
    // window made non-resizable would never shrink again when its page asks for less height.
    if (!spec.resizable) hold_size(spec.width, spec.height);
    // Asks the window manager to treat a non-minimisable window as a dialog.
    if (!spec.minimizable) gtk_window_set_type_hint(m_window, GDK_WINDOW_TYPE_HINT_DIALOG);
    if (spec.centered) gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    if (context.window_icon) gtk_window_set_icon(m_window, context.window_icon.get());
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);

    webkit_web_view_load_uri(m_view, (std::string(kPageOrigin) + std::string(spec.page)).c_str());
    gtk_widget_show_all(GTK_WIDGET(m_window));
}

PageView::~PageView() {
    if (m_window) {
        // Handlers are disconnected first, so destroying the window does not run on_destroy and
        // on_destroyed on an object that is being torn down.
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
    // The message handler holds `this` and is cut off before the manager is released.
    g_signal_handlers_disconnect_by_data(m_content, this);
    g_object_unref(m_content);
}

void PageView::present() {
    if (!m_window) return;
    gtk_window_deiconify(m_window);
    gtk_widget_show(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

void PageView::hide() {
    if (m_window) gtk_widget_hide(GTK_WIDGET(m_window));
}

void PageView::deliver(std::string_view channel, std::string_view name, const json& payload) {
    if (!m_view) return;
    const char* uri = webkit_web_view_get_uri(m_view);
    // Payloads go only to our own pages. Nothing is sent while the view shows anything else or has
    // not yet loaded.
    if (!uri || !is_own_page_uri(uri)) return;
    // Compact output. Invalid UTF-8 in strings becomes U+FFFD instead of making dump throw.
    std::string payload_text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&args, "{sv}", "channel", g_variant_new_string(std::string(channel).c_str()));
    g_variant_builder_add(&args, "{sv}", "name", g_variant_new_string(std::string(name).c_str()));
    g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(payload_text.c_str()));
    // The body is built once per process. The values arrive as function parameters and the payload
    // is parsed in the page, so no data is spliced into script source. If the page has not defined
    // the function yet, the call does nothing.
    static const std::string kBody = fmt::format(
        "const f = window.{0}; if (typeof f === 'function') f(channel, name, JSON.parse(payload));", kDeliverFunction);
    // Length -1 means the body is NUL-terminated. With no callback, results and errors from the
    // page are dropped.
    webkit_web_view_call_async_javascript_function(m_view, kBody.c_str(), -1, g_variant_builder_end(&args), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

void PageView::start_dragging() {
    // Button 0 means no press has been recorded yet. The move uses the last press's button, root
    // position and timestamp.
    if (!m_window || m_last_press.button == 0) return;
    gtk_window_begin_move_drag(m_window, static_cast<gint>(m_last_press.button), m_last_press.x_root,
                               m_last_press.y_root, m_last_press.time);
}

void PageView::toggle_maximize() {
    if (!m_window) return;
    if (gtk_window_is_maximized(m_window)) gtk_window_unmaximize(m_window);
    else gtk_window_maximize(m_window);
}

[[nodiscard]] Result<void> PageView::set_size(const json& width, const json& height) {
    auto valid = [](const json& v) {
        // Only finite numbers from 1 to 100000 pass. Strings such as "500", and values such as
        // 0.4, are refused.
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 1 && v.get<double>() <= 100000;
    };
    if (!valid(width) || !valid(height)) return fail("window size must be two positive numbers");
    // A valid size for a window that is already gone succeeds without doing anything.
    if (!m_window) return {};
    // Sizes are rounded to nearest; for example, 480.5 becomes 481.
    int w = static_cast<int>(std::lround(width.get<double>()));
    int h = static_cast<int>(std::lround(height.get<double>()));
    // A fixed-size window must have its equal minimum and maximum moved first, or the old hints
    // would block the resize.
    if (!m_spec.resizable) hold_size(w, h);
    gtk_window_resize(m_window, w, h);
    return {};
}

void PageView::hold_size(int width, int height) {
    GdkGeometry hints{};
    // Equal minimum and maximum pin the window at exactly this size.
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    gtk_window_set_geometry_hints(m_window, nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

gboolean PageView::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* page = static_cast<PageView*>(self);
    // With no handler, or one that returns false, FALSE lets GTK go on to destroy the window.
    return page->on_close_request && page->on_close_request() ? TRUE : FALSE;
}

void PageView::on_destroy(GtkWidget*, gpointer self) {
    auto* page = static_cast<PageView*>(self);
    // Clearing both pointers makes later window operations, deliveries and page calls return
    // early.
    page->m_window = nullptr;
    page->m_view = nullptr;
    if (page->on_destroyed) page->on_destroyed();
}

gboolean PageView::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* message_reply,
                              gpointer self) {
    auto* page = static_cast<PageView*>(self);
    // Every path below answers the page through this reply, either by rejecting or by passing it
    // to the router.
    BridgeReply reply(message_reply, jsc_value_get_context(value));
    // The handler is reachable from whatever the view shows; only our own pages may call.
    const char* uri = page->m_view ? webkit_web_view_get_uri(page->m_view) : nullptr;
    if (!uri || !is_own_page_uri(uri)) {
        reply.reject("calls are accepted only from Oskra's own pages");
        return TRUE;
    }
    gchar* text = jsc_value_to_json(value, 0);
    // A value with no JSON form gives a null text. Parsing then runs without exceptions, and
    // invalid input yields a discarded value that fails the object check below.
    json message = json::parse(text ? text : "", nullptr, false);
    g_free(text);
    if (!message.is_object() || !message["kind"].is_string() || !message["name"].is_string()) {
        reply.reject("malformed call");
        return TRUE;
    }
    // A missing args becomes an empty object; any args that are present are passed as they are,
    // whatever their type.
    json args = message.contains("args") ? message["args"] : json::object();
    page->m_router.handle_call(*page, message["kind"].get<std::string>(), message["name"].get<std::string>(), args,
                               reply);
    // TRUE tells WebKit that the reply object answers the message.
    return TRUE;
}

gboolean PageView::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* page = static_cast<PageView*>(self);
    // Only single presses are recorded; double- and triple-click events leave the last press as it
    // was. Root coordinates are truncated to int.
    if (event->type == GDK_BUTTON_PRESS)
        page->m_last_press = {event->button, static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                              event->time};
    // FALSE lets the press still reach the page.
    return FALSE;
}

void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<PageView*>(self);
    // Runs after every finished load, not only the first.
    if (event == WEBKIT_LOAD_FINISHED && page->on_load_finished) page->on_load_finished();
}

}  // namespace oskra
