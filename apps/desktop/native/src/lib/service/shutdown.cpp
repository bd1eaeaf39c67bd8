#include "service/shutdown.hpp"

#include <chrono>
#include <thread>

namespace oskra {

void shutdown(Sidecar& sidecar) {
    sidecar.stopping.store(true);
    // The service host replaces this with signals through the child's pidfd.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
}

}  // namespace oskra
