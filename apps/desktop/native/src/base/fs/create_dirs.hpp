#pragma once
#include <filesystem>
#include <string>

#include <sys/types.h>

namespace oskra {

// Folders only their owner may enter: the data folder and the folders that hold what it keeps.
inline constexpr mode_t kOwnerOnlyDir = 0700;
// Files only their owner may read or write.
inline constexpr mode_t kOwnerOnlyFile = 0600;

// Creates the folder and its missing parents with `mode` less the umask; 0 or the errno of the
// step that failed. A folder (or a link to one) that exists is accepted as it is; any other entry
// in the way gives EEXIST.
int make_directories(const std::filesystem::path& dir, mode_t mode = 0777);

// The same where failures do not matter, because the write that follows reports (or silently
// drops) the real problem.
void create_dirs(const std::string& dir, mode_t mode = 0777);

}  // namespace oskra
