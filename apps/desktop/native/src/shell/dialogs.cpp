/*
 * Shows GTK file choosers and message boxes from a page's JSON options and answers the page's
 * BridgeReply when the user dismisses them. Each opener reads its options with lenient helpers,
 * builds and shows the dialog, then moves the reply into a heap request passed to the response
 * callback. The callback resolves the reply, frees the request and releases the dialog. Nothing
 * blocks: the opener returns at once and the answer comes later from the main loop.
 */
#include "shell/dialogs.hpp"

#include <string>

namespace oskra {

using json = nlohmann::json;

namespace {

// Any missing or non-string value falls back silently, so malformed options never fail a dialog.
std::string text_of(const json& options, const char* key, std::string fallback = {}) {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Only a real boolean true counts; "true" as a string or 1 is false.
bool flag_of(const json& options, const char* key) {
    auto it = options.find(key);
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

// GTK 3 globs are case-sensitive; "pdf" should still match "REPORT.PDF".
std::string any_case_glob(const std::string& extension) {
    // "pdf" becomes "*.[pP][dD][fF]". Non-letters such as '.' in "tar.gz" are copied unchanged.
    std::string out = "*.";
    for (unsigned char c : extension) {
        // g_ascii_isalpha covers ASCII letters only; bytes of other scripts pass through and match
        // case-sensitively.
        if (g_ascii_isalpha(c)) {
            out += '[';
            out += static_cast<char>(g_ascii_tolower(c));
            out += static_cast<char>(g_ascii_toupper(c));
            out += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            out += '[';
            out += static_cast<char>(c);
            out += ']';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void add_filters(GtkFileChooser* chooser, const json& options) {
    auto it = options.find("filters");
    // Without a "filters" array no filter is added and the chooser shows every file.
    if (it == options.end() || !it->is_array()) return;
    for (const auto& f : *it) {
        if (!f.is_object()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        // A filter with no name gets an empty one; a filter with no extensions is still added but
        // matches nothing.
        gtk_file_filter_set_name(filter, text_of(f, "name").c_str());
        if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array())
            for (const auto& e : *ext)
                if (e.is_string()) gtk_file_filter_add_pattern(filter, any_case_glob(e.get<std::string>()).c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Heap-allocated per dialog and deleted in the response callback, which keeps the reply alive
// until the user answers.
struct OpenRequest {
    BridgeReply reply;
    bool multiple;
};

void on_open_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<OpenRequest*>(data);
    // Null is the answer for cancel and for closing the chooser.
    json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        json paths = json::array();
        for (GSList* f = files; f; f = f->next) paths.push_back(static_cast<const char*>(f->data));
        g_slist_free_full(files, g_free);
        // With multiple the page always gets an array, possibly empty; otherwise the first path,
        // or null if none was returned.
        if (request->multiple) result = paths;
        else if (!paths.empty()) result = paths[0];
    }
    request->reply.resolve(result);
    delete request;
    // Drops the reference that gtk_file_chooser_native_new returned, now that the response has
    // arrived.
    g_object_unref(dialog);
}

struct MessageRequest {
    BridgeReply reply;
    MessageButtons buttons;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* request = static_cast<MessageRequest*>(data);
    // An Ok box resolves undefined whichever way it closes. For the questions only the accept
    // button gives true; Escape or the close button give false.
    if (request->buttons == MessageButtons::Ok) request->reply.resolve_empty();
    else request->reply.resolve(response == GTK_RESPONSE_ACCEPT);
    delete request;
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void open_file_dialog(GtkWindow* parent, const json& options, BridgeReply reply) {
    bool directory = flag_of(options, "directory");
    bool multiple = flag_of(options, "multiple");
    std::string title = text_of(options, "title", directory ? "Choose a folder" : "Choose a file");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        "_Open", "_Cancel");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    // Local files only, so the chooser returns file-system paths the rest of the program can open.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    add_filters(chooser, options);
    std::string start = text_of(options, "defaultPath");
    if (!start.empty()) {
        // An existing folder opens the chooser in it; any other text is taken as a file name to
        // preselect.
        if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, start.c_str());
        else gtk_file_chooser_set_filename(chooser, start.c_str());
    }
    auto* request = new OpenRequest{std::move(reply), multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_open_response), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void message_dialog(GtkWindow* parent, const json& options, MessageButtons buttons, BridgeReply reply) {
    std::string kind = text_of(options, "kind", "info");
    // "warning" and "error" win for every button set. Otherwise an Ok box shows as information and
    // a question as a question.
    GtkMessageType type = kind == "warning"               ? GTK_MESSAGE_WARNING
                          : kind == "error"               ? GTK_MESSAGE_ERROR
                          : buttons == MessageButtons::Ok ? GTK_MESSAGE_INFO
                                                          : GTK_MESSAGE_QUESTION;
    // "%s": the text is shown as it is, never read as a format or as markup.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               type, GTK_BUTTONS_NONE, "%s", text_of(options, "text").c_str());
    std::string title = text_of(options, "title");
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    std::string ok, cancel;
    switch (buttons) {
        case MessageButtons::Ok: ok = text_of(options, "okLabel", "OK"); break;
        case MessageButtons::YesNo:
            ok = text_of(options, "okLabel", "Yes");
            cancel = text_of(options, "cancelLabel", "No");
            break;
        case MessageButtons::OkCancel:
            ok = text_of(options, "okLabel", "OK");
            cancel = text_of(options, "cancelLabel", "Cancel");
            break;
    }
    // Only the question dialogs have a cancel label. It is added before OK, so it comes first in
    // the button row.
    if (!cancel.empty()) gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.c_str(), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), ok.c_str(), GTK_RESPONSE_ACCEPT);
    // Enter activates the accept button.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    auto* request = new MessageRequest{std::move(reply), buttons};
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), request);
    gtk_widget_show(dialog);
}

}  // namespace oskra
