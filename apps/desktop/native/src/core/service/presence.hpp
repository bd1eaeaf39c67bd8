#pragma once
// What is installed: the document model, the source-file model and the OCR assets in the data
// directory, the lite model in the resource folder. Each check only looks paths up (following
// symbolic links) and stops at the first missing one; nothing is created, read or written.
#include <string>
#include <vector>

namespace oskra {

std::string model_dir(const std::string& data_dir);
std::string pf_dir(const std::string& data_dir);

bool model_present(const std::string& data_dir);
bool pf_present(const std::string& data_dir);
bool lite_present(const std::string& lite_dir);
bool ocr_present(const std::string& data_dir);

// The known OCR language codes whose pack is in neither form in <data>/tesseract/lang, in the
// fixed order; empty while the OCR assets themselves are missing.
std::vector<std::string> missing_ocr_langs(const std::string& data_dir);

}  // namespace oskra
