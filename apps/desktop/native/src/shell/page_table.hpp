#pragma once
// The pages compiled into the program: each file brotli-compressed on its own, looked up by path.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace oskra {

struct EmbeddedFile {
    std::string_view path;        // "/index.html"
    std::string_view compressed;  // one brotli stream
    std::size_t size;             // bytes after decompression
};

struct ScriptHashes {
    std::string_view main_js;   // 'sha256-…' of main.js
    std::string_view about_js;  // 'sha256-…' of about.js
};

struct PageTable {
    std::span<const EmbeddedFile> files;
    ScriptHashes hashes;

    const EmbeddedFile* find(std::string_view path) const;
};

// The table generated from apps/desktop/dist at build time.
const PageTable& embedded_pages();

// The file's bytes, or nothing when the stream is damaged.
std::optional<std::string> decompress(const EmbeddedFile& file);

// Content type by the path's extension.
std::string_view mime_type_for(std::string_view path);

}  // namespace oskra
