#include "app/setup.hpp"

#include <fmt/format.h>

#include "agent_surface/startup.hpp"
#include "log/log.hpp"
#include "paths/paths.hpp"
#include "service/presence.hpp"
#include "text/debug_quote.hpp"

namespace oskra {

Result<void> setup(std::shared_ptr<Sidecar> sidecar, AppHandle& app) {
    const Paths paths = resolve_paths(app);

    // Every command reads these; they are set before the first one can run.
    sidecar->set_dir(paths.data);
    sidecar->set_lite(paths.lite);

    log_line(paths.data, fmt::format("[oskra-desktop] start: data_dir={} model_present={} server_js={}",
                                     debug_quote(paths.data), model_present(paths.data), paths.server_js));

    // Mapping persistence: decided here, before the service environment is composed below.

    // The setting menubarOnly deliberately changes nothing at start-up.

    app.build_tray();

    // Agent surface: pair when the setting is on, remove a stale pairing file otherwise.
    pair_agent_surface(*sidecar);

    // Service environment, then the supervisor thread last, so the first service start
    // already gets the composed environment.

    return {};
}

}  // namespace oskra
