#pragma once
// Runs one fetch script (a download of models or OCR packs) as a child of the node runtime: its
// progress lines go to the log and to the main window as they come, its error lines to the log.
#include <string>

#include "base/result.hpp"
#include "core/app/app_handle.hpp"
#include "core/app/sidecar.hpp"

namespace oskra {

// The event that carries each progress line to the pages.
inline constexpr std::string_view kModelProgress = "model-progress";

// Blocks until the script has ended. Fails with the system's text when it cannot be started, or
// "fetch failed: <script>" when it ends unsuccessfully. `app` may be null (no events).
Result<void> run_fetch(AppHandle* app, const std::string& data_dir, const std::string& node, const std::string& script,
                       const EnvList& env);

}  // namespace oskra
