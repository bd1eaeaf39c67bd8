#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/host/app_handle.hpp"

namespace oskra {

struct Paths {
    std::string node;  // a full path, or "node" to be looked up on the PATH
    std::string server_js;
    std::string fetch_full_script;
    std::string fetch_pf_script;
    std::string fetch_ocr_script;
    std::string lite;
    std::string data;  // the data directory, always an absolute path
    // Why OSKRA_DATA_DIR was passed over, when it was set but empty or relative; for the log.
    std::optional<std::string> data_note;
};

// Reads the environment and asks the shell afresh on every call; never fails.
Paths resolve_paths(const AppHandle& app);

// The one way to name something in the data folder: `name` is a path relative to it
// ("mappings.enc", "models/openai/privacy-filter").
std::string data_path(const std::string& data_dir, std::string_view name);

}  // namespace oskra
