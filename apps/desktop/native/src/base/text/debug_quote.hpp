#pragma once
#include <string>
#include <string_view>

namespace oskra {

// The quoted form used in log lines: between double quotes, with backslash escapes for quotes,
// backslashes and control characters, and \xNN for each byte that is not valid UTF-8.
std::string debug_quote(std::string_view bytes);

// A name as a log line carries it unquoted: control characters (C0, DEL, C1 and the two Unicode
// line and paragraph separators) and backslashes escaped as debug_quote escapes them, so that a
// name can never break a line or forge one.
std::string escape_controls(std::string_view text);

}  // namespace oskra
