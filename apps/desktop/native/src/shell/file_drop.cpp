/*
 * Reports files dragged from outside the program onto a web view as "enter", "over", "drop" and
 * "leave" events for a listener. DropState is shared by four signal handlers. Motion asks for the
 * URI list once per drag, and the data handler turns it into paths and sends "enter", or "drop"
 * during a drop. A leave is deferred by a short timer, because GTK also emits one just before each
 * drop. The state lives as long as the view, which frees it.
 */
#include "shell/file_drop.hpp"

#include <string>
#include <vector>

namespace oskra {

namespace {

// One per view, owned by the view through g_object_set_data_full.
struct DropState {
    DropListener listener;
    bool active = false;  // a file drag is over the view
    bool have_paths = false;
    bool dropping = false;
    // Marks that the next data arrival answers our own gtk_drag_get_data and not a request of
    // WebKit's.
    bool requested = false;  // a data request of ours is on its way
    // Id of the deferred leave timer, 0 when none is pending.
    guint pending_leave = 0;
    std::vector<std::string> paths;
    int x = 0, y = 0;

    void send(const char* type) { listener({{"type", type}, {"paths", paths}, {"position", {{"x", x}, {"y", y}}}}); }
    void reset() {
        active = have_paths = dropping = requested = false;
        paths.clear();
    }
};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_files(GdkDragContext* context) {
    // A drag with a source widget starts inside this program and is left to WebKit, as is any drag
    // without a URI list.
    if (gtk_drag_get_source_widget(context)) return false;
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
        if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
    return false;
}

std::vector<std::string> paths_of(GtkSelectionData* data) {
    std::vector<std::string> out;
    gchar** uris = gtk_selection_data_get_uris(data);
    // URIs that are not local files yield no file name and are dropped, so the path list may be
    // empty.
    for (gchar** u = uris; u && *u; ++u) {
        gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
        if (path) out.emplace_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    return out;
}

void cancel_leave(DropState& s) {
    if (s.pending_leave) g_source_remove(s.pending_leave);
    s.pending_leave = 0;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!carries_files(context)) return FALSE;
    cancel_leave(s);
    s.x = x;
    s.y = y;
    if (!s.active) {
        s.active = true;
        s.requested = true;
        gtk_drag_get_data(widget, context, uri_list_atom(), time);  // "enter" follows with the paths
    } else if (s.have_paths) {
        s.send("over");
    }
    // Offers a copy, so the source never deletes the dragged files.
    gdk_drag_status(context, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!carries_files(context)) return FALSE;
    cancel_leave(s);
    s.active = true;
    s.dropping = true;
    s.requested = true;
    s.x = x;
    s.y = y;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
    return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!s.requested) return;  // WebKit's own request
    // Stops the signal here so WebKit never receives the data for a drag it did not request.
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    s.requested = false;
    s.paths = paths_of(selection);
    if (s.dropping) {
        s.send("drop");
        // Reports success without asking the source to delete; reset then readies the state for
        // the next drag.
        gtk_drag_finish(context, TRUE, FALSE, time);
        s.reset();
    } else if (!s.have_paths) {
        s.have_paths = true;
        s.send("enter");
    }
}

gboolean leave_now(gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    s.pending_leave = 0;
    // A drop in progress, or state that has already been reset, suppresses the leave.
    if (s.active && !s.dropping) {
        if (s.have_paths) s.send("leave");
        s.reset();
    }
    return G_SOURCE_REMOVE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
    auto& s = *static_cast<DropState*>(data);
    if (!s.active) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");  // WebKit never saw this drag
    // GTK sends a leave right before every drop; only a leave that no drop follows is one.
    cancel_leave(s);
    // A drop arriving within 50 ms cancels this timer in cancel_leave, so only a real departure
    // reports "leave".
    s.pending_leave = g_timeout_add(50, leave_now, &s);
}

}  // namespace

void attach_file_drop(GtkWidget* view, DropListener listener) {
    auto* state = new DropState;
    state->listener = std::move(listener);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
    // Runs when the view is destroyed: the pending timer is removed first, so it cannot fire on
    // freed state.
    g_object_set_data_full(
        G_OBJECT(view), "oskra-file-drop", state, +[](gpointer p) {
            auto* s = static_cast<DropState*>(p);
            cancel_leave(*s);
            delete s;
        });
}

}  // namespace oskra
