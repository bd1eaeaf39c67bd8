#include "core/service/ocr_langs.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <glib.h>

#include "base/text/join.hpp"

namespace oskra {
namespace {

struct CountryLangs {
    std::string_view country;
    std::array<std::string_view, 4> langs;  // unused slots are empty
};

constexpr std::array<CountryLangs, 9> kCountryLangs{{
    {"ES", {"spa", "cat", "eus", "glg"}},
    {"US", {"eng"}},
    {"GB", {"eng"}},
    {"UK", {"eng"}},
    {"FR", {"fra"}},
    {"DE", {"deu"}},
    {"TR", {"tur"}},
    {"IT", {"ita"}},
    {"ZA", {"afr"}},
}};

// Unicode upper case, one character at a time and the same under every locale: the process
// locale (which GTK sets from the user's) would turn "it" into "İT" under a Turkish one.
// g_unichar_toupper reads no locale, unlike g_utf8_strup. A code that is not valid UTF-8 can
// never match the table anyway.
std::string unicode_upper(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    std::string out;
    out.reserve(text.size());
    for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
        char buf[6];
        const gint n = g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(p)), buf);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

const std::vector<std::string>& known_ocr_langs() {
    static const std::vector<std::string> kLangs{"spa", "cat", "eus", "glg", "fra", "deu", "tur", "ita", "afr", "eng"};
    return kLangs;
}

std::string all_ocr_langs_text() { return join(known_ocr_langs(), ','); }

std::string ocr_langs_for(const std::vector<std::string>& countries) {
    if (countries.empty()) return all_ocr_langs_text();
    std::vector<std::string> langs;
    for (const std::string& country : countries) {
        const std::string code = unicode_upper(country);
        auto row = std::find_if(kCountryLangs.begin(), kCountryLangs.end(),
                                [&](const CountryLangs& r) { return r.country == code; });
        if (row == kCountryLangs.end()) continue;
        for (std::string_view lang : row->langs) {
            if (lang.empty()) break;
            if (std::find(langs.begin(), langs.end(), lang) == langs.end()) langs.emplace_back(lang);
        }
    }
    if (std::find(langs.begin(), langs.end(), "eng") == langs.end()) langs.emplace_back("eng");
    return join(langs, ',');
}

}  // namespace oskra
