#pragma once
#include <string>

#include "core/app/app_handle.hpp"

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

}  // namespace oskra
