#include "core/commands/replies.hpp"

namespace oskra {

std::optional<std::string> text_member(const nlohmann::json& reply, const char* key) {
    if (!reply.is_object()) return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string reply_text(const nlohmann::json& reply) { return text_member(reply, "text").value_or(""); }

std::uint64_t unrestored_count(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    const auto it = reply.find("unrestored");
    return it != reply.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

std::size_t glyph_count(std::string_view text) {
    constexpr std::string_view kGlyph = "\xE2\x9F\xA6";
    std::size_t count = 0;
    for (std::size_t at = text.find(kGlyph); at != std::string_view::npos; at = text.find(kGlyph, at + kGlyph.size()))
        ++count;
    return count;
}

}  // namespace oskra
