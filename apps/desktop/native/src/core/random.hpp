#pragma once
// The OS's cryptographically secure random source.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/result.hpp"

namespace oskra {

// Fills every byte or fails with the system's text for the failure.
[[nodiscard]] Result<void> random_bytes(std::span<std::uint8_t> out);

}  // namespace oskra
