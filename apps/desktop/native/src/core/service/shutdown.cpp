#include "core/service/shutdown.hpp"

#include <chrono>
#include <csignal>
#include <thread>

#include "core/service/handover.hpp"

namespace oskra {

using namespace std::chrono_literals;

void shutdown(Sidecar& sidecar) {
    sidecar.stopping.exchange(true);
    drop_handover(sidecar);
    // Both signals go through the service handle, which reaches only the attached child: once the
    // supervisor has seen it exit, the SIGKILL goes nowhere rather than to a reused process id.
    sidecar.service.signal(SIGTERM);
    std::this_thread::sleep_for(800ms);
    sidecar.service.signal(SIGKILL);
}

namespace {

bool service_gone(const Sidecar& sidecar) { return !sidecar.service.attached() && sidecar.pid.load() == 0; }

// The bound only guards against a supervisor that is no longer there to see the exit.
void wait_until_gone(const Sidecar& sidecar, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!service_gone(sidecar) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
}

}  // namespace

void shutdown_and_wait(Sidecar& sidecar) {
    shutdown(sidecar);
    wait_until_gone(sidecar, 2s);
}

void stop_service_now(Sidecar& sidecar, std::chrono::milliseconds grace) {
    sidecar.stopping.exchange(true);
    drop_handover(sidecar);
    sidecar.service.signal(SIGTERM);
    wait_until_gone(sidecar, grace);
    if (sidecar.service.signal(SIGKILL)) wait_until_gone(sidecar, 2s);
}

}  // namespace oskra
