#pragma once
// Where the downloaded models live in the data directory and whether they are installed.
// The checks only look paths up (following symbolic links); they create, read and write nothing.
#include <string>

namespace oskra {

std::string model_dir(const std::string& data_dir);  // the document model
std::string pf_dir(const std::string& data_dir);     // the source-file model

bool model_present(const std::string& data_dir);
bool pf_present(const std::string& data_dir);
bool lite_present(const std::string& lite_dir);

}  // namespace oskra
