/*
 * Each restart first settles the mappings, handing them over or dropping a pending hand-over. It
 * then asks the service handle for SIGTERM, passing a path to delete after exit only when wiping.
 */
#include "core/service/restart.hpp"

#include <csignal>

#include "core/service/environment.hpp"
#include "core/service/handover.hpp"

namespace oskra {

void restart_service(Sidecar& sidecar) {
    hand_over_mappings(sidecar);
    sidecar.service.request_restart(std::nullopt);
}

void restart_service_wiping(Sidecar& sidecar, const std::string& path) {
    drop_handover(sidecar);
    sidecar.service.request_restart(path);
}

void apply_and_restart(Sidecar& sidecar) {
    recompose_env(sidecar);
    restart_service(sidecar);
}

}  // namespace oskra
