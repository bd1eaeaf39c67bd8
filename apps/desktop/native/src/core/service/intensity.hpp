#pragma once
#include <string>

namespace oskra {

// The detection intensity in force: the stored setting limited by the installed models.
// One of "standard", "high", "maximum".
std::string effective_intensity(const std::string& data_dir, const std::string& lite_dir);

}  // namespace oskra
