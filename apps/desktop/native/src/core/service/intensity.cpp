/*
 * Maps intensity levels to and from their setting names, and works out the level in force: the
 * stored setting, with unknown text counting as standard, lowered to what the installed models
 * allow.
 */
#include "core/service/intensity.hpp"

#include "core/service/presence.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

std::optional<Intensity> parse_intensity(std::string_view name) {
    if (name == "standard") return Intensity::Standard;
    if (name == "high") return Intensity::High;
    if (name == "maximum") return Intensity::Maximum;
    return std::nullopt;
}

std::string_view intensity_name(Intensity level) {
    switch (level) {
        case Intensity::High: return "high";
        case Intensity::Maximum: return "maximum";
        case Intensity::Standard: break;
    }
    return "standard";
}

Intensity effective_intensity(const std::string& data_dir, const std::string& lite_dir) {
    const bool full = model_present(data_dir);
    const bool lite = lite_present(lite_dir);
    // Both model checks run before the switch, whichever level the setting names.
    switch (parse_intensity(load_intensity_setting(data_dir)).value_or(Intensity::Standard)) {
        case Intensity::High: return lite ? Intensity::High : Intensity::Standard;
        // Maximum falls back one step at a time: without the full model it becomes high if the
        // lite model is present, and standard otherwise.
        case Intensity::Maximum: return full ? Intensity::Maximum : lite ? Intensity::High : Intensity::Standard;
        case Intensity::Standard: break;
    }
    return Intensity::Standard;
}

}  // namespace oskra
