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
// How many token-like strings a restore left as written ("unrestored"; 0 when not said). The
// pages must not call such a text restored.
std::uint64_t unrestored_count(const nlohmann::json& reply);
// The number of U+27E6, the opening bracket of every token.
std::size_t glyph_count(std::string_view text);

}  // namespace oskra
