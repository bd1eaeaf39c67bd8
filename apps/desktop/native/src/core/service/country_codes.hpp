#pragma once
// Country codes as the `countries` setting holds them. Each one reaches the service's environment,
// which the kernel refuses past a limit (E2BIG): a damaged entry must not keep the service from
// starting, so only what can name a country is passed on, and only so many.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace oskra {

// Far more than the countries the service knows; a longer list is damage, not a choice.
inline constexpr std::size_t kMaxCountries = 64;

// Two ASCII letters, in either case ("es", "GB").
bool is_country_code(std::string_view text);

// The stored codes that are country codes, in their order, unchanged, at most kMaxCountries.
std::vector<std::string> usable_countries(const std::vector<std::string>& stored);

}  // namespace oskra
