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

// Unicode upper case, as the settings may hold any text; g_utf8_strup needs valid UTF-8, and a
// code that is not valid UTF-8 can never match the table anyway.
std::string unicode_upper(const std::string& text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    gchar* up = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    std::string out(up);
    g_free(up);
    return out;
}

}  // namespace

const std::vector<std::string>& known_ocr_langs() {
    static const std::vector<std::string> langs{"spa", "cat", "eus", "glg", "fra",
                                                "deu", "tur", "ita", "afr", "eng"};
    return langs;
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
