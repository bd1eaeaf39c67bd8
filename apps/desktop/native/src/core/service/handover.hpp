#pragma once
// The mappings of a service that keeps them in memory only, carried across a restart that a
// setting asks for. Before the restart the running service writes them to a file in the data
// folder, encrypted with a key made here for this one restart; the next service gets the file
// and the key in its environment and reads them before it announces itself; once it has, the
// file is deleted. The key lives only in this process and in the next service's environment, so
// the file alone tells nothing, and none outlives the application.
#include <string>

#include "core/service/env_list.hpp"
#include "core/service/sidecar.hpp"

namespace oskra {

// Asks the ready service to write its mappings for the next one and keeps the hand-over for the
// next start. Does nothing while one waits already (written by the service still running, or
// about to be read by the one starting), or while no service is ready. A failure is logged: the
// restart goes on, as it must for the setting to take effect.
void hand_over_mappings(Sidecar& sidecar);

// The service started with `given` has announced itself, so it holds the mappings now: the
// hand-over is cleared and its file deleted. Nothing when another one waits by now.
void handover_taken(Sidecar& sidecar, const Handover& given);

// Drops the waiting hand-over and deletes its file: the mappings are meant to go (forget,
// persistence turned off) or the application ends.
void drop_handover(Sidecar& sidecar);

// Deletes hand-over files left in the data folder by a run that ended before its next service
// read them; they cannot be read without the key that went with that run.
void remove_stale_handovers(const std::string& data_dir);

// The entries of the service's environment that give it the hand-over.
EnvList handover_env(const Handover& handover);

}  // namespace oskra
