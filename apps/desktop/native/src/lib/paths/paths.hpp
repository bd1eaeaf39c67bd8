#pragma once
#include <string>

#include "app/app_handle.hpp"

namespace oskra {

struct Paths {
    std::string node;
    std::string server_js;
    std::string fetch_full_script;
    std::string fetch_pf_script;
    std::string fetch_ocr_script;
    std::string lite;
    std::string data;
};

Paths resolve_paths(const AppHandle& app);

}  // namespace oskra
