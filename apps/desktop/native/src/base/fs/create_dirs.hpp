#pragma once
#include <string>

namespace oskra {

// Creates the directory and its missing parents (mode 0777 less the umask); failures are ignored
// because the write that follows reports (or silently drops) the real problem.
void create_dirs(const std::string& dir);

}  // namespace oskra
