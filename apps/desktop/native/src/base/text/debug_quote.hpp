#pragma once
#include <string>
#include <string_view>

namespace oskra {

// The quoted form used in log lines: between double quotes, with backslash escapes for quotes,
// backslashes and control characters, and \xNN for each byte that is not valid UTF-8.
std::string debug_quote(std::string_view bytes);

}  // namespace oskra
