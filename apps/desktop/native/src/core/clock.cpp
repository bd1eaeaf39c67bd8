/*
 * Reads the system clock as whole Unix milliseconds.
 */
#include "core/clock.hpp"

#include <chrono>

namespace oskra {

std::uint64_t unix_millis() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A clock set before 1970 gives a negative count; it becomes 0 rather than wrapping in the
    // unsigned cast.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace oskra
