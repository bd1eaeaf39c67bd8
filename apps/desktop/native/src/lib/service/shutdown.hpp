#pragma once
#include "app/sidecar.hpp"

namespace oskra {

// The stop sequence on quit: set the stop flag so the supervisor does not restart the service,
// SIGTERM, 0.8 s, SIGKILL. With no service process only the 0.8 s wait. Ignores whatever it meets.
void shutdown(Sidecar& sidecar);

// shutdown(), then waits (briefly) until the supervisor has seen the process go, so that whatever
// starts next finds the service's port free and its stores no longer written.
void shutdown_and_wait(Sidecar& sidecar);

}  // namespace oskra
