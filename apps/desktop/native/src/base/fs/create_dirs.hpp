#pragma once
#include <filesystem>
#include <string>

namespace oskra {

// Creates the folder and its missing parents with mode 0777 less the umask; 0 or the errno of the
// step that failed. A folder (or a link to one) that exists is accepted; any other entry in the
// way gives EEXIST.
int make_directories(const std::filesystem::path& dir);

// The same where failures do not matter, because the write that follows reports (or silently
// drops) the real problem.
void create_dirs(const std::string& dir);

}  // namespace oskra
