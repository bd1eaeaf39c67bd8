#pragma once
// Paths and file contents reach the pages and the service as text; bytes that are not valid
// UTF-8 become U+FFFD so that every JSON writer downstream accepts them.
#include <filesystem>
#include <string>
#include <string_view>

namespace oskra {

bool is_valid_utf8(std::string_view bytes);
// Each maximal invalid subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);
std::string path_text(const std::filesystem::path& path);
// Strips characters with the Unicode White_Space property from both ends; bytes that are not
// valid UTF-8 are never taken for white space, so they stay.
std::string trim_unicode_space(std::string_view text);

}  // namespace oskra
