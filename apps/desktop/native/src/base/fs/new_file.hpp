#pragma once
// Outputs that never take the place of a file already there: each is written whole under a name
// that nothing held, the first free one of a numbered series.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace oskra {

struct NewFile {
    int err = 0;                 // 0, or the errno of the failure
    std::filesystem::path path;  // where the file was put, when err is 0
};

// Puts `bytes` in a new file in `dir`, under `name(1)`, or `name(2)` when that name is taken (by
// a file, a folder, a link: anything), and so on up to `name(copies)`. The content goes to a
// hidden temporary file first, flushed to the disk, and is then moved to the name only if that
// name is still free at that moment, so neither a file made meanwhile nor a link planted there
// is ever replaced or written through. A failed write (a full disk) leaves nothing behind. When
// every name is taken, err is EEXIST.
NewFile create_new_file(const std::filesystem::path& dir, const std::function<std::string(unsigned)>& name,
                        std::string_view bytes, unsigned copies = 9999);

}  // namespace oskra
