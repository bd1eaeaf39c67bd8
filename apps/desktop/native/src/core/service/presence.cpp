/*
 * Answers whether each model and the OCR assets are installed by looking up fixed relative paths
 * with stat(). A model folder counts only when its required files exist and, if it holds the
 * download manifest, every file the manifest lists is a regular file of the recorded size. Both
 * the presence checks and model_damage consult manifest_mismatch only after the file check has
 * passed. missing_ocr_langs walks the known codes in their fixed order.
 */
#include "core/service/presence.hpp"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "base/fs/read_file.hpp"
#include "core/paths/paths.hpp"
#include "core/service/ocr_langs.hpp"

namespace oskra {
namespace {

// Upper bound handed to read_regular_file for the manifest: 1 << 20 bytes, that is 1 MiB.
constexpr std::size_t kManifestLimit = 1 << 20;

// stat() rather than std::filesystem::exists: a dangling link or an unreadable parent is simply
// "not there", never an exception.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool all_exist(const std::string& dir, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!exists(data_path(dir, name))) return false;
    return true;
}

bool model_files_exist(const std::string& dir) { return all_exist(dir, {"onnx/model.onnx", "tokenizer.json"}); }

// A path the manifest may name: relative, inside the folder.
bool inside(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t at = 0;
    // Splits on '/' and runs once past the last slash, so a trailing slash yields an empty part
    // and fails. For example, "a/" checks "a" and then "", and is rejected; "onnx/model.onnx"
    // checks "onnx" and then "model.onnx", and passes.
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part(path.data() + at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// Checked once what a model needs is there: a folder that a download made must also match the
// manifest the download left in it.
bool whole(const std::string& dir, bool files_exist) { return files_exist && !manifest_mismatch(dir); }

}  // namespace

std::optional<std::string> manifest_mismatch(const std::string& dir) {
    const std::string path = data_path(dir, kModelManifest);
    if (!exists(path)) return std::nullopt;
    const std::optional<std::string> text = read_regular_file(path, {.max_bytes = kManifestLimit});
    // Parsing without exceptions turns bad JSON into a discarded value, and a failed read is made
    // one too. Neither is an object, so both give the same "cannot be read" as a manifest without
    // a "files" object.
    const nlohmann::json manifest =
        text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
    const auto files = manifest.is_object() ? manifest.find("files") : manifest.end();
    if (!manifest.is_object() || files == manifest.end() || !files->is_object())
        return fmt::format("{} cannot be read", kModelManifest);
    for (const auto& [name, entry] : files->items()) {
        const auto size = entry.is_object() ? entry.find("size") : entry.end();
        // The first entry with an unsafe name or without an unsigned integer size ends the check.
        if (!inside(name) || !entry.is_object() || size == entry.end() || !size->is_number_unsigned())
            return fmt::format("{} cannot be read", kModelManifest);
        struct stat st;
        // stat follows links, and a name that resolves to a directory or other non-regular file is
        // reported as missing.
        if (::stat(data_path(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return fmt::format("{} is missing", name);
        // Only sizes are compared: a 500-byte file recorded as 512 gives "name is 500 bytes, its
        // manifest says 512".
        if (static_cast<std::uint64_t>(st.st_size) != size->get<std::uint64_t>())
            return fmt::format("{} is {} bytes, its manifest says {}", name, st.st_size, size->get<std::uint64_t>());
    }
    return std::nullopt;
}

std::string model_dir(const std::string& data_dir) {
    return data_path(data_dir, "models/onnx-community/gliner_multi_pii-v1");
}

std::string pf_dir(const std::string& data_dir) { return data_path(data_dir, "models/openai/privacy-filter"); }

bool model_present(const std::string& data_dir) {
    const std::string dir = model_dir(data_dir);
    return whole(dir, model_files_exist(dir));
}

std::optional<std::string> model_damage(const std::string& data_dir) {
    const std::string dir = model_dir(data_dir);
    // A missing required file means not installed, so no damage is reported then.
    return model_files_exist(dir) ? manifest_mismatch(dir) : std::nullopt;
}

bool pf_present(const std::string& data_dir) {
    const std::string dir = pf_dir(data_dir);
    return whole(dir,
                 all_exist(dir, {"onnx/model_quantized.onnx", "onnx/model_quantized.onnx_data", "tokenizer.json"}));
}

bool lite_present(const std::string& lite_dir) {
    return whole(lite_dir, all_exist(lite_dir, {"tokenizer.json", "onnx/model_quantized.onnx"}));
}

bool ocr_present(const std::string& data_dir) { return exists(data_path(data_dir, "tesseract/worker.min.js")); }

std::vector<std::string> missing_ocr_langs(const std::string& data_dir) {
    std::vector<std::string> missing;
    // An empty list here does not mean every pack is present; ocr_present tells the two apart.
    if (!ocr_present(data_dir)) return missing;
    const std::string lang_dir = data_path(data_dir, "tesseract/lang");
    for (const std::string& code : known_ocr_langs()) {
        if (exists(data_path(lang_dir, code + ".traineddata.gz")) || exists(data_path(lang_dir, code + ".traineddata")))
            continue;
        missing.push_back(code);
    }
    return missing;
}

}  // namespace oskra
