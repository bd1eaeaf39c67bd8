/*
 * Renders JSON values as compact text or in a typed debug form, and parses text into exactly one
 * value without throwing.
 */
#include "base/codec/json_text.hpp"

#include "base/text/debug_quote.hpp"

namespace oskra {

std::string compact_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string debug_json(const nlohmann::json& value) {
    using Kind = nlohmann::json::value_t;
    switch (value.type()) {
        case Kind::null: return "Null";
        case Kind::boolean: return value.get<bool>() ? "Bool(true)" : "Bool(false)";
        case Kind::number_integer:
        case Kind::number_unsigned:
        // Every numeric kind prints through dump, so 12 gives Number(12) and 12.0 gives
        // Number(12.0).
        case Kind::number_float: return "Number(" + value.dump() + ")";
        case Kind::string: return "String(" + debug_quote(value.get_ref<const std::string&>()) + ")";
        case Kind::array: {
            std::string out = "Array [";
            for (std::size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + debug_json(value[i]);
            return out + "]";
        }
        case Kind::object: {
            std::string out = "Object {";
            bool first = true;
            // items() walks the object in its stored order, which for nlohmann::json is sorted by
            // key, so the output does not depend on insertion order.
            for (const auto& [key, item] : value.items()) {
                out += (first ? "" : ", ") + debug_quote(key) + ": " + debug_json(item);
                first = false;
            }
            return out + "}";
        }
        // The remaining kinds, such as binary and discarded, print as Null.
        default: return "Null";
    }
}

nlohmann::json parse_json_text(std::string_view text) {
    // Both a byte-order mark and a parse error come back as a discarded value, so callers test
    // is_discarded() for either.
    if (text.starts_with("\xEF\xBB\xBF")) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace oskra
