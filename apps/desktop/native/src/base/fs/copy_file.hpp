#pragma once
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace oskra {

enum class CopyFailure { Os, SourceIsLink, SourceNotRegular, TargetNotRegular, SameFile };

// Why a copy failed; callers word their own messages. `err` is the errno for Os.
struct CopyError {
    CopyFailure kind;
    int err = 0;
};

// Copies the regular file `from` to `to`, which takes exactly the source's permission bits
// whatever the umask. A link at `to` is refused (Os, ELOOP) and never followed, one at `from`
// followed only when asked. The copy is put in place whole (replace_file.hpp): a failed copy
// leaves an existing target as it was, and copying a file onto itself (or onto a hard link of
// itself) is refused before anything is written.
[[nodiscard]] std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from,
                                                               const std::filesystem::path& to,
                                                               bool follow_source_link = false);

// Rewrites one line of a copy in place; the line comes without its line feed.
using LineEdit = std::function<void(std::string& line)>;

// The same copy with every line passed through `edit` on its way (a last line without a line feed
// included), read a block at a time: the copy is then the source as edited, not byte for byte.
[[nodiscard]] std::expected<void, CopyError> copy_regular_file(const std::filesystem::path& from,
                                                               const std::filesystem::path& to, bool follow_source_link,
                                                               const LineEdit& edit);

}  // namespace oskra
