/*
 * Reads members of a service reply without failing on unexpected shapes: a missing or mistyped
 * member gives nullopt, which reply_text and restore_result turn into defaults. glyph_count lets
 * log lines describe a text by its tokens alone.
 */
#include "core/commands/replies.hpp"

namespace oskra {

std::optional<std::string> text_member(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string reply_text(const nlohmann::json& reply) { return text_member(reply, "text").value_or(""); }

namespace {

std::optional<std::uint64_t> count_member(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find(key);
    // Only unsigned integers count. Because nlohmann parses non-negative integers as unsigned, a
    // negative number, a float or a string is treated as absent.
    if (it == reply.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
}

}  // namespace

nlohmann::json restore_result(const nlohmann::json& reply) {
    // "unrestored" falls back to 0 when missing, but "restored" is added only when the service
    // sent it, so the page can tell "not said" from zero.
    nlohmann::json result{{"text", reply_text(reply)}, {"unrestored", count_member(reply, "unrestored").value_or(0)}};
    if (const auto restored = count_member(reply, "restored")) result["restored"] = *restored;
    return result;
}

std::size_t glyph_count(std::string_view text) {
    constexpr std::string_view kGlyph = "\xE2\x9F\xA6";
    std::size_t count = 0;
    // The search resumes just past each match, so matches never overlap; the count is of
    // byte-sequence matches, whatever surrounds them.
    for (std::size_t at = text.find(kGlyph); at != std::string_view::npos; at = text.find(kGlyph, at + kGlyph.size()))
        ++count;
    return count;
}

}  // namespace oskra
