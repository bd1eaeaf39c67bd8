#pragma once
// Text helpers private to the agent module, which sits below the core library and so cannot use
// its text/ and fs/ helpers.
#include <filesystem>
#include <string>
#include <string_view>

namespace oskra::agent {

bool is_valid_utf8(std::string_view bytes);
// A path as text for messages and pages: each maximal ill-formed byte sequence becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);
// "<C library description> (os error N)".
std::string os_error_text(int errnum);
// Strips characters with the Unicode White_Space property from both ends of valid UTF-8 text.
std::string trim_unicode_space(std::string_view text);

}  // namespace oskra::agent
