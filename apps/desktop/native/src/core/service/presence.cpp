#include "core/service/presence.hpp"

#include <initializer_list>
#include <system_error>

#include <sys/stat.h>

#include "core/paths/paths.hpp"
#include "core/service/ocr_langs.hpp"

namespace oskra {
namespace {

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

}  // namespace

std::string model_dir(const std::string& data_dir) {
    return data_path(data_dir, "models/onnx-community/gliner_multi_pii-v1");
}

std::string pf_dir(const std::string& data_dir) { return data_path(data_dir, "models/openai/privacy-filter"); }

bool model_present(const std::string& data_dir) {
    return all_exist(model_dir(data_dir), {"onnx/model.onnx", "tokenizer.json"});
}

bool pf_present(const std::string& data_dir) {
    return all_exist(pf_dir(data_dir),
                     {"onnx/model_quantized.onnx", "onnx/model_quantized.onnx_data", "tokenizer.json"});
}

bool lite_present(const std::string& lite_dir) {
    return all_exist(lite_dir, {"tokenizer.json", "onnx/model_quantized.onnx"});
}

bool ocr_present(const std::string& data_dir) { return exists(data_path(data_dir, "tesseract/worker.min.js")); }

std::vector<std::string> missing_ocr_langs(const std::string& data_dir) {
    std::vector<std::string> missing;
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
