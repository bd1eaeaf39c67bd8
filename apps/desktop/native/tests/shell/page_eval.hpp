#pragma once
// Script run in a page by the display tests and the page-bridge benchmark. The call answers
// asynchronously, so each caller turns the main loop in its own way (polling or blocking) until
// the answer is in.
#include <string>

#include <webkit2/webkit2.h>

namespace oskra::test {

struct PageAnswer {
    bool done = false;
    bool failed = false;  // the script threw or could not run; `text` is the message
    std::string text;     // the result as JSON text, "null" for undefined
};

// Starts the body of an async function in the page; `answer` is filled in from the main loop and
// must outlive the call.
inline void start_eval(WebKitWebView* view, const std::string& body, PageAnswer& answer) {
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* a = static_cast<PageAnswer*>(data);
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) {
                gchar* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
                a->text = text ? text : "null";
                g_free(text);
                g_object_unref(value);
            } else {
                a->failed = true;
                a->text = error ? error->message : "?";
                if (error) g_error_free(error);
            }
            a->done = true;
        },
        &answer);
}

}  // namespace oskra::test
