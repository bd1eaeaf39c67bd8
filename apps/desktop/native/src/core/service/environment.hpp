#pragma once
// The service learns how to run only from its environment. This composes that environment from the
// settings, the installed models and the persistence state; the supervisor puts it on top of its
// fixed entries at the next start.
#include <optional>
#include <string>

#include "core/service/sidecar.hpp"

namespace oskra {

// The list as it stands now for these directories and this persistence pair, read from the
// settings file and the disk. Creates <data>/unmask when the agent's receipt mode needs it.
EnvList compose_env(const std::string& data_dir, const std::string& lite_dir,
                    const std::optional<PersistPair>& persist);

// Composes the list from the shared state and swaps it into Sidecar whole. Takes effect at the next
// service start, which callers force with restart_service.
void recompose_env(Sidecar& sidecar);

}  // namespace oskra
