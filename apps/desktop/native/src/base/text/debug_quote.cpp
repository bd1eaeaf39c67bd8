#include "base/text/debug_quote.hpp"

#include <fmt/format.h>

#include "base/text/utf8.hpp"

namespace oskra {

std::string debug_quote(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // Find how long the valid stretch starting here is by validating growing prefixes.
        std::size_t len = 0;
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
            out += fmt::format("\\x{:02x}", c);
            ++i;
        }
    }
    out += '"';
    return out;
}

}  // namespace oskra
