#pragma once
// Which OCR language packs the service should load, from the countries the user chose.
#include <string>
#include <vector>

namespace oskra {

// The codes of every OCR language the application knows, in their fixed order.
const std::vector<std::string>& known_ocr_langs();
// "spa,cat,eus,glg,fra,deu,tur,ita,afr,eng"
std::string all_ocr_langs_text();

// Comma-joined language codes for the given countries (case-insensitive two-letter codes, first
// occurrence wins, "eng" always included); every known language when no country is given.
std::string ocr_langs_for(const std::vector<std::string>& countries);

}  // namespace oskra
