/*
 * Builds two escaped forms of text for log lines. ascii_escape gives the escapes both share, for
 * ASCII controls and the backslash. escape_controls also escapes C1 controls and U+2028/U+2029 and
 * copies every other byte as it is. debug_quote adds the quotes, escapes the double quote, keeps
 * each valid UTF-8 sequence, and prints any other byte as \xNN.
 */
#include "base/text/debug_quote.hpp"

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace oskra {

namespace {

// The escape of one ASCII control character or backslash; empty when `c` needs none.
std::string ascii_escape(unsigned char c) {
    switch (c) {
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\0': return "\\0";
        default: return c < 0x20 || c == 0x7F ? fmt::format("\\u{{{:x}}}", c) : std::string();
    }
}

}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        // Only bytes below 0x80 get an ASCII escape; an empty result means the byte is copied.
        if (const std::string escaped = c < 0x80 ? ascii_escape(c) : std::string(); !escaped.empty()) {
            out += escaped;
        } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {  // U+0080..U+009F
            out += fmt::format("\\u{{{:x}}}", next(1));
            ++i;
        } else if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {  // U+2028, U+2029
            out += fmt::format("\\u{{{:x}}}", 0x2000 + next(2) - 0x80);
            i += 2;
        } else {
            // Every other byte is copied unchanged, including bytes that are not valid UTF-8.
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string debug_quote(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c == '"') out += "\\\"";
            else if (const std::string escaped = ascii_escape(c); !escaped.empty()) out += escaped;
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Find how long the valid stretch starting here is by validating growing prefixes.
        std::size_t len = 0;
        // At most four bytes, the longest UTF-8 sequence. n never passes the end, so a sequence
        // cut off there finds no length.
        for (std::size_t n = 2; n <= 4 && i + n <= bytes.size(); ++n) {
            if (is_valid_utf8(bytes.substr(i, n))) {
                len = n;
                break;
            }
        }
        if (len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            // Only this lead byte is escaped; the bytes after it are judged afresh, so E2 41
            // prints as \xe2 followed by A.
            out += fmt::format("\\x{:02x}", c);
            ++i;
        }
    }
    out += '"';
    return out;
}

}  // namespace oskra
