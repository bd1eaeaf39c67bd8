/*
 * Builds the model directories under the data directory and reports whether each model's required
 * files exist. The checks use stat alone.
 */
#include "service/presence.hpp"

#include <filesystem>
#include <initializer_list>

#include <sys/stat.h>

namespace oskra {

namespace {

// Stops at the first missing file; kind and size do not matter.
bool all_exist(const std::filesystem::path& dir, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        struct stat st;
        // stat follows symbolic links, and any failure counts as missing, whether the file is
        // absent or unreachable through permissions.
        if (::stat((dir / name).c_str(), &st) != 0) return false;
    }
    return true;
}

}  // namespace

std::string model_dir(const std::string& data_dir) {
    // For data_dir "/d" this gives "/d/models/onnx-community/gliner_multi_pii-v1".
    return (std::filesystem::path(data_dir) / "models" / "onnx-community" / "gliner_multi_pii-v1").string();
}

std::string pf_dir(const std::string& data_dir) {
    return (std::filesystem::path(data_dir) / "models" / "openai" / "privacy-filter").string();
}

bool model_present(const std::string& data_dir) {
    return all_exist(model_dir(data_dir), {"onnx/model.onnx", "tokenizer.json"});
}

bool pf_present(const std::string& data_dir) {
    return all_exist(pf_dir(data_dir), {"onnx/model_quantized.onnx", "onnx/model_quantized.onnx_data", "tokenizer.json"});
}

// Unlike the other two checks, this takes the lite directory itself rather than a data directory.
bool lite_present(const std::string& lite_dir) {
    return all_exist(lite_dir, {"tokenizer.json", "onnx/model_quantized.onnx"});
}

}  // namespace oskra
