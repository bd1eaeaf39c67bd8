#pragma once
#include <string>

namespace oskra {

// The text of a failed file-system operation: the system's message, then "(os error N)".
std::string os_error_text(int errnum);

}  // namespace oskra
