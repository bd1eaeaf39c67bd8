#pragma once
#include <cstdint>

namespace oskra {

// Milliseconds since the Unix epoch, rounded down; 0 when the clock reads earlier than the epoch.
std::uint64_t unix_millis();

}  // namespace oskra
