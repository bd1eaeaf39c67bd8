/*
 * Filters stored country entries down to those of exactly two ASCII letters, keeping their order
 * and stopping once kMaxCountries have been kept.
 */
#include "core/service/country_codes.hpp"

namespace oskra {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool is_country_code(std::string_view text) {
    return text.size() == 2 && is_ascii_letter(text[0]) && is_ascii_letter(text[1]);
}

std::vector<std::string> usable_countries(const std::vector<std::string>& stored) {
    std::vector<std::string> usable;
    for (const std::string& code : stored) {
        // Checked before adding, so the list never grows past the cap.
        if (usable.size() == kMaxCountries) break;
        if (is_country_code(code)) usable.push_back(code);
    }
    return usable;
}

}  // namespace oskra
