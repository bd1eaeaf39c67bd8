#pragma once
#include "core/service/sidecar.hpp"

namespace oskra {

// At start: while the agent surface is on, the pairing file is written anew with this run's port
// (logged, never fatal); otherwise a pairing file left from an earlier run is removed.
void pair_agent_surface(const Sidecar& sidecar);

}  // namespace oskra
