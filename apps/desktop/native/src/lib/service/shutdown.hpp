#pragma once
#include "app/sidecar.hpp"

namespace oskra {

// The stop sequence on quit: set the stop flag so the supervisor does not restart the service,
// SIGTERM, 0.8 s, SIGKILL. With no service process only the 0.8 s wait. Ignores whatever it meets.
void shutdown(Sidecar& sidecar);

}  // namespace oskra
