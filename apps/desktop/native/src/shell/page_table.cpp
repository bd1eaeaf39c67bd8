/*
 * Finds embedded files by exact path with a linear scan. It inflates one brotli stream into a
 * buffer sized from the recorded length, and picks a content type from the path's suffix.
 */
#include "shell/page_table.hpp"

#include <brotli/decode.h>

namespace oskra {

const EmbeddedFile* PageTable::find(std::string_view path) const {
    for (const auto& file : files)
        if (file.path == path) return &file;
    return nullptr;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
    // The output buffer holds exactly the recorded size. The decoder fails when the stream needs
    // more room than that, and a shorter result is refused below.
    std::string out(file.size, '\0');
    size_t size = out.size();
    auto status =
        BrotliDecoderDecompress(file.compressed.size(), reinterpret_cast<const uint8_t*>(file.compressed.data()), &size,
                                reinterpret_cast<uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
    return out;
}

std::string_view mime_type_for(std::string_view path) {
    struct Entry {
        std::string_view extension, type;
    };
    static constexpr Entry kTypes[] = {
        {".html", "text/html"},   {".js", "text/javascript"},   {".mjs", "text/javascript"},
        {".css", "text/css"},     {".map", "application/json"}, {".json", "application/json"},
        {".woff2", "font/woff2"}, {".woff", "font/woff"},       {".ttf", "font/ttf"},
        {".txt", "text/plain"},   {".svg", "image/svg+xml"},    {".png", "image/png"},
        {".ico", "image/x-icon"}, {".webp", "image/webp"},      {".wasm", "application/wasm"},
    };
    // The first matching suffix in table order wins. Matching is case-sensitive, so "logo.PNG"
    // gets application/octet-stream.
    for (const auto& entry : kTypes)
        if (path.ends_with(entry.extension)) return entry.type;
    return "application/octet-stream";
}

}  // namespace oskra
