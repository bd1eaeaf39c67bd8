#pragma once
// Where the file commands write: output names built from the input's stem, the output folder,
// and which files a folder run takes. Names that are not valid UTF-8 come out with U+FFFD, like
// every path handed to the pages or the service.
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace oskra {

// The path's last component ("" when it ends in ".." or is a root).
std::string file_name_text(const std::filesystem::path& path);
// The last component less the text after its last "." when something precedes that ".":
// archive.tar.gz gives archive.tar, "notes." gives notes, README and .env stay whole.
std::string file_stem_text(const std::filesystem::path& path);

// The name of an output's `copy`th choice: the first is plain (report.pdf → report.masked.md) and,
// since an output never takes the place of a file already there, the later ones carry their
// number before the suffix (report (2).masked.md): the suffix that says what the file is stays at
// its end, and a restore of a numbered copy still finds the ".masked" it drops.
std::string masked_name(const std::filesystem::path& input, unsigned copy = 1);  // → report.masked.md
std::string unmasked_name(const std::filesystem::path& input,
                          unsigned copy = 1);  // report.masked.md → report.unmasked.md
std::string redacted_name(const std::filesystem::path& input, bool image, unsigned copy = 1);  // → scan.redacted.pdf

// `name` inside `out_dir` when that is given and not empty (created with its missing parents;
// the system's error text when that fails), else `name` in place of the input's last component.
[[nodiscard]] Result<std::filesystem::path> resolve_out(const std::optional<std::string>& out_dir,
                                                        const std::filesystem::path& input, const std::string& name);

// A regular file (through links) with one of the extensions a folder run masks, in any case.
bool is_maskable_file(const std::filesystem::path& path);

// What a folder run does with one entry of the folder: masks it, or skips it with the reason.
struct FolderEntry {
    bool maskable = false;
    std::string skipped;  // why it is not masked, when it is not
};
FolderEntry folder_entry(const std::filesystem::path& path);

}  // namespace oskra
