#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace oskra {

// How hard detection works: pattern rules alone, with the lite model, or with the full one.
enum class Intensity { Standard, High, Maximum };

// The level a setting or a page names ("standard", "high", "maximum"); none for any other text.
std::optional<Intensity> parse_intensity(std::string_view name);
// Its name in settings and replies.
std::string_view intensity_name(Intensity level);

// The detection intensity in force: the stored setting limited by the installed models.
Intensity effective_intensity(const std::string& data_dir, const std::string& lite_dir);

}  // namespace oskra
