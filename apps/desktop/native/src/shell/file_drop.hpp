#pragma once
// Files dragged onto a web view reach the page as onDragDrop events with real paths, instead of
// WebKit's own DOM drop (which cannot tell a page where a file lives).
#include <functional>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace oskra {

// event: {type: "enter"|"over"|"leave"|"drop", paths: [...], position: {x, y}}
using DropListener = std::function<void(const nlohmann::json& event)>;

// Drags that carry no files, or that start inside the view, stay WebKit's.
void attach_file_drop(GtkWidget* view, DropListener listener);

}  // namespace oskra
