#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace oskra {

// Standard alphabet with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
// The inverse, strict about the alphabet, line breaks and padding: "Invalid symbol B, offset N."
// (the byte's value and its position) for a byte outside the alphabet or a "=" too early, and
// "Invalid padding" for a length that is not a multiple of four or padding that does not fit it.
[[nodiscard]] Result<std::string> base64_decode(std::string_view text);

}  // namespace oskra
