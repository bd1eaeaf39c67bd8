#pragma once
#include <string>
#include <vector>

namespace oskra {

// The items with `separator` between each two, as list-valued environment variables take them
// (empty items at the front add no separator).
std::string join(const std::vector<std::string>& items, char separator);

}  // namespace oskra
