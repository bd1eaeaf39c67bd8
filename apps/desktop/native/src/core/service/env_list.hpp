#pragma once
#include <string>
#include <utility>
#include <vector>

namespace oskra {

// Name and value pairs laid over the environment a child process inherits.
using EnvList = std::vector<std::pair<std::string, std::string>>;

}  // namespace oskra
