#include "core/service/environment.hpp"

#include <mutex>

#include <fmt/format.h>

#include "base/fs/create_dirs.hpp"
#include "base/text/join.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/service/country_codes.hpp"
#include "core/service/intensity.hpp"
#include "core/service/ocr_langs.hpp"
#include "core/service/presence.hpp"
#include "core/settings/settings.hpp"

namespace oskra {
namespace {

const char* tier_for(Intensity intensity) {
    switch (intensity) {
        case Intensity::High: return "lite";
        case Intensity::Maximum: return "full";
        case Intensity::Standard: break;
    }
    return "regex";
}

}  // namespace

EnvList compose_env(const std::string& data_dir, const std::string& lite_dir,
                    const std::optional<PersistPair>& persist) {
    const Intensity intensity = effective_intensity(data_dir, lite_dir);
    const bool above_standard = intensity != Intensity::Standard;
    const SettingsRecord settings = load_settings_record(data_dir);
    const std::vector<std::string> countries = usable_countries(settings.countries);
    if (countries.size() < settings.countries.size())
        log_line(data_dir,
                 fmt::format("[oskra-desktop] countries setting: {} of {} entries passed over (not country "
                             "codes, or more than {})",
                             settings.countries.size() - countries.size(), settings.countries.size(), kMaxCountries));

    EnvList env;
    env.emplace_back("OSKRA_AUDIT_DB", data_path(data_dir, "audit.db"));
    env.emplace_back("OSKRA_TIER", tier_for(intensity));
    if (intensity == Intensity::High) {
        env.emplace_back("OSKRA_MODEL_DIR", lite_dir);
    } else if (intensity == Intensity::Maximum) {
        env.emplace_back("OSKRA_MODEL_DIR", model_dir(data_dir));
        env.emplace_back("OSKRA_FULL_THRESHOLD", "0.55");
        if (pf_present(data_dir)) env.emplace_back("OSKRA_PF_MODEL_DIR", pf_dir(data_dir));
    }
    if (above_standard && ocr_present(data_dir)) {
        env.emplace_back("OSKRA_OCR_ASSETS_DIR", data_path(data_dir, "tesseract"));
        env.emplace_back("OSKRA_OCR_LANGS", ocr_langs_for(countries));
    }
    if (above_standard) env.emplace_back("OSKRA_LINKAGE", "1");
    if (persist) {
        env.emplace_back("OSKRA_PERSIST_PATH", persist->path);
        env.emplace_back("OSKRA_PERSIST_PASS", persist->key);
        env.emplace_back("OSKRA_TTL_MS", "2592000000");
    }
    if (!countries.empty()) env.emplace_back("OSKRA_COUNTRIES", join(countries, ','));

    if (settings.agent_surface && settings.agent_unmask_mode == "receipt") {
        const std::string root = data_path(data_dir, "unmask");
        // It receives restored text: owner-only like the data folder. The service reports its own
        // failure to write there.
        create_dirs(root, kOwnerOnlyDir);
        env.emplace_back("OSKRA_UNMASK_ROOT", root);
    }
    // The service enforces what the agent token may restore: the pairing file alone would leave
    // the choice to whoever holds the token.
    if (settings.agent_surface) env.emplace_back("OSKRA_AGENT_UNMASK_MODE", settings.agent_unmask_mode);
    return env;
}

void recompose_env(Sidecar& sidecar) {
    // Two recompositions at once (a settings command racing a download) must not let the older
    // reading of the settings land last, so composing and swapping form one step.
    static std::mutex order;
    std::lock_guard serial(order);
    const std::string data_dir = sidecar.dir();
    const std::string lite_dir = sidecar.lite();
    const std::optional<PersistPair> persist = sidecar.persist();
    sidecar.set_env(compose_env(data_dir, lite_dir, persist));
}

}  // namespace oskra
