/*
 * Encodes bytes as standard padded base64 and decodes it strictly. Symbols are validated before
 * the length, and only then are the bits reassembled.
 */
#include "base/codec/base64.hpp"

#include <fmt/format.h>

namespace oskra {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four characters, so 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One leftover byte gives two characters and "==", two give three characters and "=". For
    // example, the single byte 0x00 becomes "AA==".
    if (const std::size_t rest = bytes.size() - i; rest) {
        std::uint32_t n = bytes[i] << 16;
        if (rest == 2) n |= bytes[i + 1] << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

namespace {

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

[[nodiscard]] Result<std::string> base64_decode(std::string_view text) {
    // Padding is one or two "=" at the very end, and only there.
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    const std::size_t body = text.size() - pad;
    for (std::size_t i = 0; i < body; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (sextet(c) < 0) return fail(fmt::format("Invalid symbol {}, offset {}.", c, i));
    }
    // Symbols are checked before the length, so "ab!" reports the symbol rather than the padding.
    if (text.size() % 4 != 0) return fail("Invalid padding");

    std::string out;
    out.reserve(body / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    // Six bits go in per symbol, and a byte comes out whenever eight or more are pending; leftover
    // bits below eight are dropped. For example, "QQ==" gives 12 bits, one byte 0x41, and four
    // zero bits discarded.
    for (std::size_t i = 0; i < body; ++i) {
        acc = (acc << 6) | static_cast<std::uint32_t>(sextet(static_cast<unsigned char>(text[i])));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace oskra
