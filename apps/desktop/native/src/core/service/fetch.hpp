#pragma once
// Runs one fetch script (a download of models or OCR packs) as a child of the node runtime: its
// progress lines go to the log and to the main window as they come, its error lines to the log.
#include <string>

#include "base/result.hpp"
#include "core/host/app_handle.hpp"
#include "core/service/env_list.hpp"

namespace oskra {

// The event that carries each progress line to the pages.
inline constexpr std::string_view kModelProgress = "model-progress";

// A script that exits with this status has printed the reason, one a user can act on ("no
// network connection", "disk full", …), as its last line of standard output.
inline constexpr int kReasonStatus = 1;

// Blocks until the script has ended. Fails with the system's text when it cannot be started,
// with the script's last progress line when it exits with kReasonStatus after printing one, or
// with "fetch failed: <script>" when it ends unsuccessfully otherwise. `app` may be null.
[[nodiscard]] Result<void> run_fetch(AppHandle* app, const std::string& data_dir, const std::string& node,
                                     const std::string& script, const EnvList& env);

}  // namespace oskra
