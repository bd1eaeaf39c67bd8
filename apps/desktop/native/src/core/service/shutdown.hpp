#pragma once
#include <chrono>

#include "core/service/sidecar.hpp"

namespace oskra {

// The stop sequence on quit: set the stop flag so the supervisor does not restart the service,
// SIGTERM, 0.8 s, SIGKILL. With no service process only the 0.8 s wait. Ignores whatever it meets.
void shutdown(Sidecar& sidecar);

// shutdown(), then waits (briefly) until the supervisor has seen the process go, so that nothing
// the service writes on its way out lands after the caller's next step.
void shutdown_and_wait(Sidecar& sidecar);

// The same stop, but it goes on as soon as the service has exited instead of always waiting out
// `grace` (0.8 s); SIGKILL only for a service still running then. For a relaunch: the new process
// must find the service's port free, and two services must never write the stores at once.
void stop_service_now(Sidecar& sidecar, std::chrono::milliseconds grace = std::chrono::milliseconds(800));

}  // namespace oskra
