/*
 * Joins the items with the separator, adding it only after the output holds something.
 */
#include "base/text/join.hpp"

namespace oskra {

std::string join(const std::vector<std::string>& items, char separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

}  // namespace oskra
