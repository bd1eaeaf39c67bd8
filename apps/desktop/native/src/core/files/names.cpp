/*
 * Builds the names and folders the file commands write to, and sorts out which entries a folder
 * run takes. It works on the native path's raw bytes. last_component finds the final name, and
 * extension_dot splits that name into stem and extension. Only the finished text passes through
 * utf8_lossy. folder_entry stats through links and checks the name's extension against the two
 * lists; is_maskable_file keeps only its yes or no.
 */
#include "core/files/names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include <sys/stat.h>

#include "base/fs/create_dirs.hpp"
#include "base/fs/os_error.hpp"
#include "base/text/utf8.hpp"

namespace oskra {
namespace {

struct Span {
    std::size_t start, end;
};

// Where the last component lies in the path's bytes. Empty pieces and "." are not components
// ("a/b/" and "a/b/." both end in b); a path ending in ".." or holding none has no last one.
std::optional<Span> last_component(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        while (end > 0 && s[end - 1] == '/') --end;
        std::size_t start = end;
        while (start > 0 && s[start - 1] != '/') --start;
        const std::string_view piece = s.substr(start, end - start);
        // For "a/b/." the first piece is "." at 4..5, so end moves to 4; the slash is stripped to
        // end 3, and "b" at 2..3 is returned.
        if (piece == ".") {
            end = start;
            continue;
        }
        // An empty piece only arises when stripping slashes reaches the start, as for "" or "/".
        if (piece.empty() || piece == "..") return std::nullopt;
        return Span{start, end};
    }
    return std::nullopt;
}

std::string_view name_bytes(const std::string& native) {
    const auto span = last_component(native);
    if (!span) return {};
    return std::string_view(native).substr(span->start, span->end - span->start);
}

// The position of the "." that starts the extension, when there is one.
std::optional<std::size_t> extension_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot at 0 (".env") starts no extension; "notes." gives dot 5, an empty extension and the
    // stem "notes".
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return dot;
}

std::string_view stem_bytes(std::string_view name) {
    const auto dot = extension_dot(name);
    return dot ? name.substr(0, *dot) : name;
}

// Copy 0 and copy 1 both give the plain stem; copy 3 of "report" gives "report (3)".
std::string numbered(std::string stem, unsigned copy) { return copy <= 1 ? stem : fmt::format("{} ({})", stem, copy); }

std::string_view extension_bytes(std::string_view name) {
    const auto dot = extension_dot(name);
    return dot ? name.substr(*dot + 1) : std::string_view{};
}

bool lower_equals_one_of(std::string_view ext, std::span<const std::string_view> choices) {
    // An extension that is not valid UTF-8 never matches; the rest is lowered byte by byte, so
    // "PDF" matches "pdf".
    if (!is_valid_utf8(std::string(ext))) return false;
    std::string lower(ext);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return std::find(choices.begin(), choices.end(), lower) != choices.end();
}

constexpr std::array<std::string_view, 8> kMaskableExtensions = {"md",  "markdown", "pdf", "txt",
                                                                 "csv", "tsv",      "rtf", "docx"};
constexpr std::array<std::string_view, 4> kImageExtensions = {"png", "jpg", "jpeg", "webp"};

}  // namespace

std::string file_name_text(const std::filesystem::path& path) { return utf8_lossy(name_bytes(path.native())); }

std::string file_stem_text(const std::filesystem::path& path) {
    return utf8_lossy(stem_bytes(name_bytes(path.native())));
}

std::string masked_name(const std::filesystem::path& input, unsigned copy) {
    return numbered(file_stem_text(input), copy) + ".masked.md";
}

std::string unmasked_name(const std::filesystem::path& input, unsigned copy) {
    std::string_view stem = stem_bytes(name_bytes(input.native()));
    constexpr std::string_view kMasked = ".masked";
    // The suffix comes off the bytes before lossy conversion: "report.masked.md" has the stem
    // "report.masked", which gives "report.unmasked.md".
    if (stem.ends_with(kMasked)) stem.remove_suffix(kMasked.size());
    return numbered(utf8_lossy(stem), copy) + ".unmasked.md";
}

std::string redacted_name(const std::filesystem::path& input, bool image, unsigned copy) {
    return numbered(file_stem_text(input), copy) + (image ? ".redacted.png" : ".redacted.pdf");
}

[[nodiscard]] Result<std::filesystem::path> resolve_out(const std::optional<std::string>& out_dir,
                                                        const std::filesystem::path& input, const std::string& name) {
    if (out_dir && !out_dir->empty()) {
        // The folder is created before the path is built, so a failure returns only the system's
        // text and no path.
        if (const int err = make_directories(*out_dir); err != 0) return fail(os_error_text(err));
        return std::filesystem::path(*out_dir) / name;
    }
    const std::string& native = input.native();
    // "/docs/report.pdf" has its last component starting at 6, giving "/docs/" + name; a path with
    // no last component, such as "/docs/..", takes name beneath it instead.
    if (const auto span = last_component(native)) return std::filesystem::path(native.substr(0, span->start) + name);
    return input / name;
}

bool is_maskable_file(const std::filesystem::path& path) { return folder_entry(path).maskable; }

FolderEntry folder_entry(const std::filesystem::path& path) {
    struct stat st;
    // stat follows links; on ENOENT, lstat tells a link whose target is gone apart from a path
    // that does not exist.
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        struct stat link;
        if (err == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return {false, "a link to nothing"};
        return {false, "cannot be read: " + os_error_text(err)};
    }
    if (S_ISDIR(st.st_mode)) return {false, "a folder: only the files at the top level are anonymized"};
    if (!S_ISREG(st.st_mode)) return {false, "not a regular file: pipes, devices and sockets are not read"};
    // The extension comes from the entry's own name, not from the name of a link's target.
    const std::string_view ext = extension_bytes(name_bytes(path.native()));
    if (lower_equals_one_of(ext, kMaskableExtensions)) return {true, ""};
    if (lower_equals_one_of(ext, kImageExtensions))
        return {false, "an image: a folder run reads documents only; drop the image on its own to read it with OCR"};
    return {false, "not a type a folder run reads (md, markdown, txt, csv, tsv, rtf, docx, pdf)"};
}

}  // namespace oskra
