#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace oskra {

// Compact JSON: no blanks, keys sorted, non-ASCII as UTF-8. Invalid UTF-8 inside a text becomes
// U+FFFD instead of throwing.
std::string compact_json(const nlohmann::json& value);

// The typed form log lines use for a value whose kind matters: Null, Bool(true), Number(12),
// String("a"), Array [Number(1)], Object {"k": Null}.
std::string debug_json(const nlohmann::json& value);

// Exactly one JSON value with nothing but blanks around it; a discarded value for anything else.
// A leading byte-order mark is not a blank: such a file or row is not JSON, whereas the parser
// alone would pass over the mark.
nlohmann::json parse_json_text(std::string_view text);

}  // namespace oskra
