/*
 * Pairs the agent surface when this program starts. It reads the settings from the sidecar's
 * folder. When the agent surface is off, it removes the pairing file; otherwise it writes that
 * file with this run's port and token, and logs where it went or why writing failed.
 */
#include "core/agent_surface/startup.hpp"

#include <fmt/format.h>

#include "agent/pairing_file.hpp"
#include "base/text/utf8.hpp"
#include "core/log/log.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

void pair_agent_surface(const Sidecar& sidecar) {
    const std::string dir = sidecar.dir();
    const auto settings = load_settings(dir);
    if (!read_settings(settings).agent_surface) {
        agent::remove();
        return;
    }
    if (auto written = agent::write(sidecar.port, sidecar.agent_token, settings))
        log_line(dir, fmt::format("[oskra-desktop] agent surface paired at {}", path_text(*written)));
    else log_line(dir, fmt::format("[oskra-desktop] agent surface pairing FAILED: {}", written.error()));
}

}  // namespace oskra
