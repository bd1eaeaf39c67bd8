#pragma once
// What is installed: the document model, the source-file model and the OCR assets in the data
// directory, the lite model in the resource folder. Each check looks paths up (following
// symbolic links) and stops at the first missing one; a model folder that a download made also
// holds its manifest, whose files must still have the sizes it records (a folder without one,
// laid out by hand, is taken as it is). Nothing is created or written.
#include <optional>
#include <string>
#include <vector>

namespace oskra {

// The record a model download leaves in the model's folder (repository, commit, and each file's
// digest and size).
inline constexpr const char* kModelManifest = "oskra-manifest.json";

// Why the model folder `dir` no longer matches its manifest ("tokenizer.json is missing", …);
// nullopt when it matches or holds no manifest.
std::optional<std::string> manifest_mismatch(const std::string& dir);

std::string model_dir(const std::string& data_dir);
std::string pf_dir(const std::string& data_dir);

bool model_present(const std::string& data_dir);
// Why the document model, whose files are all there, is not used: its folder no longer matches
// its manifest. nullopt when it is whole or simply not installed.
std::optional<std::string> model_damage(const std::string& data_dir);
bool pf_present(const std::string& data_dir);
bool lite_present(const std::string& lite_dir);
bool ocr_present(const std::string& data_dir);

// The known OCR language codes whose pack is in neither form in <data>/tesseract/lang, in the
// fixed order; empty while the OCR assets themselves are missing.
std::vector<std::string> missing_ocr_langs(const std::string& data_dir);

}  // namespace oskra
