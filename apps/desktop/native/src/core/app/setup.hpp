#pragma once
#include <memory>

#include "base/result.hpp"
#include "core/host/app_handle.hpp"
#include "core/service/sidecar.hpp"

namespace oskra {

// Runs once on the main thread when the event loop is ready, after the main window exists and
// before any command is handled. An error ends start-up.
[[nodiscard]] Result<void> setup(std::shared_ptr<Sidecar> sidecar, AppHandle& app);

}  // namespace oskra
