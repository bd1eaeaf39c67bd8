#include "core/service/intensity.hpp"

#include "core/service/presence.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

std::string effective_intensity(const std::string& data_dir, const std::string& lite_dir) {
    const std::string stored = load_intensity_setting(data_dir);
    const bool full = model_present(data_dir);
    const bool lite = lite_present(lite_dir);
    if (stored == "high") return lite ? "high" : "standard";
    if (stored == "maximum") return full ? "maximum" : lite ? "high" : "standard";
    return "standard";
}

}  // namespace oskra
