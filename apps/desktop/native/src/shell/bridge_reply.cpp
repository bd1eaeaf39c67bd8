#include "shell/bridge_reply.hpp"

namespace oskra {

struct BridgeReply::Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* js_context;
    bool answered = false;

    ~Pending() {
        // An unanswered reply rejects the page's promise when WebKit drops it; the owner of the
        // last copy may be a worker thread, and WebKit objects belong to the main thread.
        auto* reply_ = reply;
        auto* context_ = js_context;
        g_main_context_invoke(
            nullptr,
            +[](gpointer data) -> gboolean {
                auto** objects = static_cast<void**>(data);
                webkit_script_message_reply_unref(static_cast<WebKitScriptMessageReply*>(objects[0]));
                g_object_unref(objects[1]);
                delete[] objects;
                return G_SOURCE_REMOVE;
            },
            new void* [2] { reply_, context_ });
    }
};

BridgeReply::BridgeReply(WebKitScriptMessageReply* reply, JSCContext* js_context)
    : m_pending(std::make_shared<Pending>(webkit_script_message_reply_ref(reply),
                                          static_cast<JSCContext*>(g_object_ref(js_context)))) {}

void BridgeReply::send(const nlohmann::json& envelope) const {
    if (m_pending->answered) return;
    m_pending->answered = true;
    // As text, parsed by the page's bridge: a JavaScript object handed over as a value reaches the
    // page with its keys in hash order, while the text keeps them in the order they are written.
    std::string text = envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(m_pending->js_context, text.c_str());
    webkit_script_message_reply_return_value(m_pending->reply, value);
    g_object_unref(value);
}

void BridgeReply::operator()(const Result<nlohmann::json>& result) const {
    if (result) send({{"ok", true}, {"value", *result}});
    else send({{"ok", false}, {"error", result.error()}});
}

void BridgeReply::resolve_empty() const { send({{"ok", true}}); }

}  // namespace oskra
