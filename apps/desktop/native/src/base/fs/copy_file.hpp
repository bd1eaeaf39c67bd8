#pragma once
#include <expected>
#include <filesystem>
#include <string_view>

namespace oskra {

enum class CopyFailure { Os, SourceIsLink, SourceNotRegular, TargetNotRegular, SameFile };

// Why a copy failed; callers word their own messages. `err` is the errno for Os.
struct CopyError {
    CopyFailure kind;
    int err = 0;
};

// Copies the regular file `from` to `to`, which takes exactly the source's permission bits
// whatever the umask. A link at `to` is never followed, one at `from` only when asked. An
// existing target is emptied only once it is known to be a regular file other than the source,
// so copying a file onto itself (or onto a hard link of itself) leaves it whole.
std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from, const std::filesystem::path& to,
                                                 bool follow_source_link = false);

// Creates or replaces the file with these bytes (new files: mode 0666 less the umask). 0, or an errno.
int write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace oskra
