#pragma once
// Small files compiled into the program (icons, the updater's public key, the page bridge
// script), by name.
#include <string_view>

namespace oskra {

// Empty when no blob has that name.
std::string_view embedded_blob(std::string_view name);

}  // namespace oskra
