#include "shell/bridge_script.hpp"

#include "shell/blobs.hpp"

namespace oskra {

// apps/desktop/src/page-bridge.js, compiled in by the build.
std::string_view bridge_script() { return embedded_blob("page-bridge.js"); }

}  // namespace oskra
