/*
 * Parses and orders semantic versions. parse_semver checks the +build part and then drops it. It
 * splits off the -pre-release part and requires exactly three numbers without leading zeros.
 * operator<=> compares major, minor and patch, then the pre-release identifiers, by precedence.
 */
#include "core/updater/semver.hpp"

#include <charconv>

namespace oskra {

namespace {

// An empty string does not count as digits.
bool all_digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "0" is accepted and "01" refused; from_chars fails for values beyond unsigned long long, so an
// overlong number is refused too.
std::optional<unsigned long long> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Empty parts are kept: "1..2" gives {"1", "", "2"} and "" gives {""}, so callers catch empty
// identifiers through identifier_chars or number.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Non-empty and made only of ASCII letters, digits and '-'.
bool identifier_chars(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
                             std::string_view::npos;
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    // Digit strings have no leading zeros once parsed, so the shorter one is smaller: "9" < "10".
    // Mixed pairs put numbers first: "1" < "alpha". Otherwise ASCII order: "Beta" < "alpha".
    const bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a <=> b;
    }
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a <=> b;
}

}  // namespace

std::strong_ordering Semver::operator<=>(const Semver& o) const {
    if (auto c = major <=> o.major; c != 0) return c;
    if (auto c = minor <=> o.minor; c != 0) return c;
    if (auto c = patch <=> o.patch; c != 0) return c;
    // A pre-release ranks below the release it leads to.
    if (pre.empty() != o.pre.empty()) return pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    for (size_t i = 0; i < pre.size() && i < o.pre.size(); ++i)
        if (auto c = compare_identifier(pre[i], o.pre[i]); c != 0) return c;
    // When all shared identifiers are equal, the longer list ranks higher: alpha < alpha.1.
    return pre.size() <=> o.pre.size();
}

std::optional<Semver> parse_semver(std::string_view text) {
    std::string_view rest = text;
    // The first '+' starts the build part, which must be non-empty identifiers separated by dots;
    // "1.0.0+" fails, because split gives {""}.
    if (size_t plus = rest.find('+'); plus != std::string_view::npos) {
        for (auto id : split(rest.substr(plus + 1), '.'))
            if (!identifier_chars(id)) return std::nullopt;
        rest = rest.substr(0, plus);
    }
    std::string_view pre;
    // Found after the build part is removed; the pre-release may itself hold hyphens: "1.0.0-x-y"
    // gives "x-y".
    if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
        pre = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
        if (pre.empty()) return std::nullopt;
    }
    auto core = split(rest, '.');
    if (core.size() != 3) return std::nullopt;
    Semver v;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    if (!pre.empty()) {
        for (auto id : split(pre, '.')) {
            // A numeric identifier with a leading zero, such as in "1.0.0-01", is refused.
            if (!identifier_chars(id) || (all_digits(id) && id.size() > 1 && id[0] == '0')) return std::nullopt;
            v.pre.emplace_back(id);
        }
    }
    return v;
}

}  // namespace oskra
