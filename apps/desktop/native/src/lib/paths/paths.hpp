#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_handle.hpp"

namespace oskra {

struct Paths {
    std::string node;  // a full path, or "node" to be looked up on the PATH
    std::string server_js;
    std::string fetch_full_script;
    std::string fetch_pf_script;
    std::string fetch_ocr_script;
    std::string lite;
    std::string data;  // the data directory
};

// Reads the environment and asks the shell afresh on every call; never fails.
Paths resolve_paths(const AppHandle& app);

// The per-user application-data directory by the XDG base-directory rules ($XDG_DATA_HOME, else
// ~/.local/share) joined with the application identifier; nullopt without a home folder.
std::optional<std::filesystem::path> xdg_app_data_dir();

}  // namespace oskra
