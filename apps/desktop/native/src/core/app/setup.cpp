#include "core/app/setup.hpp"

#include <fmt/format.h>

#include "base/text/debug_quote.hpp"
#include "base/text/utf8.hpp"
#include "core/agent_surface/startup.hpp"
#include "core/log/log.hpp"
#include "core/paths/owner_only.hpp"
#include "core/paths/paths.hpp"
#include "core/service/environment.hpp"
#include "core/service/handover.hpp"
#include "core/service/presence.hpp"
#include "core/service/supervisor.hpp"
#include "core/settings/settings.hpp"
#include "core/store/secret_store.hpp"

namespace oskra {

[[nodiscard]] Result<void> setup(std::shared_ptr<Sidecar> sidecar, AppHandle& app) {
    const Paths paths = resolve_paths(app);
    // Before anything is written there: a folder an earlier version left readable is closed first.
    tighten_data_dir(paths.data);

    // Every command reads these; they are set before the first one can run.
    sidecar->set_dir(paths.data);
    sidecar->set_lite(paths.lite);

    log_line(paths.data, fmt::format("[oskra-desktop] start: data_dir={} model_present={} server_js={}",
                                     debug_quote(paths.data), model_present(paths.data), paths.server_js));
    if (paths.data_note) log_line(paths.data, fmt::format("[oskra-desktop] {}", *paths.data_note));
    if (const auto damage = model_damage(paths.data))
        log_line(paths.data,
                 fmt::format("[oskra-desktop] the document model is damaged ({}); it is not loaded until it is "
                             "downloaded again",
                             *damage));

    // Mapping persistence: decided here, before the service environment is composed below. Only an
    // explicit false turns it off; a missing or odd value keeps the user's mappings.
    if (load_settings_record(paths.data).persist_mappings) {
        Result<std::string> key = get_or_create_key();
        if (key) sidecar->set_persist(PersistPair{utf8_lossy(data_path(paths.data, "mappings.enc")), std::move(*key)});
        else
            log_line(paths.data, fmt::format("[oskra-desktop] persistence disabled — keychain error: {}", key.error()));
    }

    // The setting menubarOnly deliberately changes nothing at start-up.

    OSKRA_TRY(app.build_tray());

    // Agent surface: pair when the setting is on, remove a stale pairing file otherwise.
    pair_agent_surface(*sidecar);

    // Service environment, then the supervisor thread last, so the first service start
    // already gets the composed environment.
    recompose_env(*sidecar);
    remove_stale_handovers(paths.data);
    supervisor_thread(sidecar, ServiceCommand{paths.node, paths.server_js, paths.data});

    return {};
}

}  // namespace oskra
