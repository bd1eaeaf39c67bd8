#include <gtest/gtest.h>

#include "base/codec/base64.hpp"
#include "base/fs/os_error.hpp"
#include "base/text/debug_quote.hpp"
#include "base/text/utf8.hpp"

namespace oskra {
namespace {

TEST(Base64, StandardAlphabetWithPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(base64_encode({reinterpret_cast<const std::uint8_t*>(in.data()), in.size()}), out);
    std::uint8_t key[32] = {};
    EXPECT_EQ(base64_encode(key).size(), 44u);
}

TEST(Utf8, LossyConversionReplacesEachBadSequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xff" "b", "a\xef\xbf\xbd" "b"},
        {"\xe2\x9f", "\xef\xbf\xbd"},                   // truncated sequence: one replacement
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: not UTF-8
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(utf8_lossy(in), out);
        EXPECT_EQ(is_valid_utf8(in), in == out);
    }
}

TEST(DebugQuote, EscapesQuotesControlsAndBadBytes) {
    EXPECT_EQ(debug_quote("/home/a\"b"), R"("/home/a\"b")");
    EXPECT_EQ(debug_quote("a\\b\nc\td\x01"), R"("a\\b\nc\td\u{1}")");
    EXPECT_EQ(debug_quote("/d\xff/\xc3\xa9"), "\"/d\\xff/\xc3\xa9\"");
    EXPECT_EQ(debug_quote(""), "\"\"");
}

TEST(OsError, MessageThenNumber) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

}  // namespace
}  // namespace oskra
