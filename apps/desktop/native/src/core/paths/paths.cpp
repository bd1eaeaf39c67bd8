#include "core/paths/paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

#include "base/text/utf8.hpp"

namespace oskra {

namespace {

namespace fs = std::filesystem;

// Unset and not-UTF-8 values count as absent; an empty value is a value.
std::optional<std::string> env_text(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !is_valid_utf8(v)) return std::nullopt;
    return std::string(v);
}

bool entry_exists(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Only an absolute folder is a data folder: an empty or relative one would put the settings, the
// stores and what factory reset deletes wherever the process happens to run (or at the root).
std::string data_dir(const AppHandle& app, std::optional<std::string>& note) {
    if (auto d = env_text("OSKRA_DATA_DIR")) {
        if (fs::path(*d).is_absolute()) return *d;
        note = d->empty() ? "OSKRA_DATA_DIR is empty; using the default data folder"
                          : "OSKRA_DATA_DIR is not an absolute path; using the default data folder";
    }
    if (auto d = app.app_data_dir(); d && d->is_absolute()) return path_text(*d);
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = tmp && fs::path(tmp).is_absolute() ? fs::path(tmp) : fs::path("/tmp");
    return path_text(base / "oskra");
}

}  // namespace

Paths resolve_paths(const AppHandle& app) {
    Paths p;
    p.data = data_dir(app, p.data_note);
    const auto node_env = env_text("OSKRA_NODE");

    if (auto res = app.resource_dir(); res && entry_exists(*res / "sidecar" / "dist" / "server.js")) {
        const fs::path sidecar = *res / "sidecar";
        p.node = node_env ? *node_env : entry_exists(sidecar / "node") ? path_text(sidecar / "node") : "node";
        p.server_js = path_text(sidecar / "dist" / "server.js");
        p.fetch_full_script = path_text(sidecar / "scripts" / "fetch-full-model.mjs");
        p.fetch_pf_script = path_text(sidecar / "scripts" / "fetch-pf-model.mjs");
        p.fetch_ocr_script = path_text(sidecar / "scripts" / "fetch-ocr-models.mjs");
        p.lite = path_text(sidecar / "models" / "Xenova" / "bert-base-multilingual-cased-ner-hrl");
        return p;
    }

    // Build tree: the service and the lite model are found relative to this source tree.
    const std::string native_dir = OSKRA_NATIVE_DIR;
    const std::string service_dir = utf8_lossy(native_dir + "/../../../packages/server");
    p.node = node_env ? *node_env : "node";
    p.server_js = env_text("OSKRA_SERVER_JS").value_or(service_dir + "/dist/server.js");
    p.fetch_full_script = service_dir + "/scripts/fetch-full-model.mjs";
    p.fetch_pf_script = service_dir + "/scripts/fetch-pf-model.mjs";
    p.fetch_ocr_script = service_dir + "/scripts/fetch-ocr-models.mjs";
    p.lite = utf8_lossy(native_dir + "/../../extension/public/models/Xenova/bert-base-multilingual-cased-ner-hrl");
    return p;
}

std::string data_path(const std::string& data_dir, std::string_view name) {
    return (fs::path(data_dir) / name).string();
}

}  // namespace oskra
