/*
 * Restarts the service by sending it SIGTERM and leaving the supervisor to start it again.
 */
#include "service/restart.hpp"

#include <csignal>

#include "service/environment.hpp"

namespace oskra {

void restart_service(Sidecar& sidecar) { sidecar.service.signal(SIGTERM); }

void restart_service_wiping(Sidecar& sidecar, const std::string& path) {
    sidecar.service.signal_and_wipe_after_exit(SIGTERM, path);
}

// The environment is recomposed before the signal, so the restarted service starts with it.
void apply_and_restart(Sidecar& sidecar) {
    recompose_env(sidecar);
    restart_service(sidecar);
}

}  // namespace oskra
