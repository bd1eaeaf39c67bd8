/*
 * Validates, repairs and trims UTF-8. sequence_length is the single step that each public function
 * walks with: it gives a positive length for a well-formed sequence, or a negated count of bytes
 * to skip. is_valid_utf8 stops at the first negative count. utf8_lossy replaces each skipped run
 * with U+FFFD. trim_unicode_space decodes only well-formed sequences when it tests for white
 * space.
 */
#include "base/text/utf8.hpp"

namespace oskra {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or the number of bytes that form the
// maximal invalid prefix there (negated), following the Unicode "maximal subpart" rule.
int sequence_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes C0 and C1 fall to -1, because they could only start overlong forms of ASCII. So
    // do 80..BF and F5 and above.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // E0 needs A0 or more to rule out overlong forms, and ED allows at most 9F to rule out the
        // surrogates D800..DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        // F0 needs 90 or more against overlong forms, and F4 allows at most 8F, so no code point
        // passes 10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k <= need; ++k) {
        // A sequence cut off by the end counts only the bytes present: E2 82 at the end gives -2.
        if (i + k >= s.size()) return -k;
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        // A bad byte at k is left out of the invalid run, so that it is judged as a sequence of
        // its own next.
        if (b < l || b > h) return -k;
    }
    return need + 1;
}

// The code point of the well-formed sequence of `len` bytes at s[i].
char32_t decode(std::string_view s, std::size_t i, int len) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (len == 1) return b0;
    // The mask keeps the lead byte's payload bits, 0x1F, 0x0F or 0x07 for lengths 2 to 4. C3 A9
    // gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = b0 & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = sequence_length(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = sequence_length(bytes, i);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            // U+FFFD encoded in UTF-8.
            out.append("\xEF\xBF\xBD");
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::string trim_unicode_space(std::string_view text) {
    // Walk once, remembering where the first and the last non-space characters lie.
    std::size_t begin = text.size(), end = 0;
    for (std::size_t i = 0; i < text.size();) {
        int n = sequence_length(text, i);
        const bool ill_formed = n < 0;
        // An ill-formed run counts as text to keep, and its length still moves the walk on.
        if (ill_formed) n = -n;
        if (ill_formed || !is_white_space(decode(text, i, n))) {
            if (begin == text.size()) begin = i;
            end = i + static_cast<std::size_t>(n);
        }
        i += static_cast<std::size_t>(n);
    }
    // Empty or all-space text leaves begin at size and end at 0.
    if (begin >= end) return {};
    return std::string(text.substr(begin, end - begin));
}

}  // namespace oskra
