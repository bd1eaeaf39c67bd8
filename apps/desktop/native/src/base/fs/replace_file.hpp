#pragma once
// Outputs written whole or not at all, and never through a link someone planted at their name.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace oskra {

struct ReplaceOptions {
    // The new file's exact permission bits; absent: those of the file it replaces, or 0666 less
    // the umask for a new one.
    std::optional<mode_t> mode;
};

// Puts a new file at `path`: the content goes to a temporary file beside it, which is flushed to
// the disk and then renamed over `path`. Readers see the old file or the new one, never a part of
// it, and a failed write (a full disk) leaves the old file as it was and no temporary file behind.
// A symbolic link at `path` is refused with ELOOP: nothing is written through it, and it is left
// in place. `fill` writes the content to the descriptor it is given and returns 0 or an errno.
// Returns 0 or an errno.
int replace_file_with(const std::filesystem::path& path, const std::function<int(int fd)>& fill,
                      ReplaceOptions options = {});
int replace_file(const std::filesystem::path& path, std::string_view bytes, ReplaceOptions options = {});

// What a failed replace says: the refused link in words, any other failure as the system's text.
std::string replace_error_text(const std::filesystem::path& path, int err);

}  // namespace oskra
