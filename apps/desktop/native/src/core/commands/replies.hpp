#pragma once
// Reading the members of a service reply that the masking commands rely on, and what their log
// lines say about a text: its token count, never its content.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace oskra {

// The member when the reply is an object and the member a text.
std::optional<std::string> text_member(const nlohmann::json& reply, const char* key);
// The reply's "text", or the empty text when it has none.
std::string reply_text(const nlohmann::json& reply);
// What a restore hands the page: the reply's text; how many token-like strings it left as
// written ("unrestored", 0 when not said); and, when the service says it, how many values it put
// back ("restored": 0 means the text held nothing of the mapping, masked under another one or not
// at all). The pages call a text restored only when it left nothing and put something back.
nlohmann::json restore_result(const nlohmann::json& reply);
// The number of U+27E6, the opening bracket of every token.
std::size_t glyph_count(std::string_view text);

}  // namespace oskra
