#pragma once
// The one way a change reaches the service: it reads its configuration only when it starts, so a
// change is composed into the environment and the running process is ended; the supervisor starts
// the next one a second later with the new environment.
#include <string>

#include "core/service/sidecar.hpp"

namespace oskra {

// SIGTERM to the running service, if one runs, or to the one being started as soon as it is. The
// mappings it holds in memory only are handed over to the next one first (see handover.hpp); it
// waits for that, not for the exit.
void restart_service(Sidecar& sidecar);
// SIGTERM as restart_service, for a change that means the mappings to go: nothing is handed
// over, and a hand-over still waiting is dropped. The file at `path` is deleted again once the
// old process has exited, before the next one starts: a store that the old process writes on its
// way out must not return.
void restart_service_wiping(Sidecar& sidecar, const std::string& path);

// recompose_env, then restart_service. The caller has already written its setting.
void apply_and_restart(Sidecar& sidecar);

}  // namespace oskra
