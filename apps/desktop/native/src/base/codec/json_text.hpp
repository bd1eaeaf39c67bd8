#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace oskra {

// Compact JSON: no blanks, keys sorted, non-ASCII as UTF-8. Invalid UTF-8 inside a text becomes
// U+FFFD instead of throwing.
std::string compact_json(const nlohmann::json& value);

// The typed form log lines use for a value whose kind matters: Null, Bool(true), Number(12),
// String("a"), Array [Number(1)], Object {"k": Null}.
std::string debug_json(const nlohmann::json& value);

}  // namespace oskra
