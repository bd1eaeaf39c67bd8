#pragma once
// Native file choosers and message boxes for the pages. Each answers its reply when dismissed.
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "shell/bridge_reply.hpp"

namespace oskra {

// {directory, multiple, title, defaultPath, filters: [{name, extensions}]} -> path, [paths] or null.
void open_file_dialog(GtkWindow* parent, const nlohmann::json& options, BridgeReply reply);

enum class MessageButtons { Ok, YesNo, OkCancel };

// {text, title, kind, okLabel, cancelLabel}. Ok: resolves undefined; the questions: true/false.
void message_dialog(GtkWindow* parent, const nlohmann::json& options, MessageButtons buttons, BridgeReply reply);

}  // namespace oskra
