#include "service/shutdown.hpp"

#include <chrono>
#include <csignal>
#include <thread>

namespace oskra {

using namespace std::chrono_literals;

void shutdown(Sidecar& sidecar) {
    sidecar.stopping.exchange(true);
    // Both signals go through the service handle, which reaches only the attached child: once the
    // supervisor has seen it exit, the SIGKILL goes nowhere rather than to a reused process id.
    sidecar.service.signal(SIGTERM);
    std::this_thread::sleep_for(800ms);
    sidecar.service.signal(SIGKILL);
}

void shutdown_and_wait(Sidecar& sidecar) {
    shutdown(sidecar);
    // After SIGKILL the exit is immediate; the bound only guards against a supervisor that is gone.
    for (int i = 0; i < 200 && (sidecar.service.attached() || sidecar.pid.load() != 0); ++i)
        std::this_thread::sleep_for(10ms);
}

}  // namespace oskra
