/*
 * Checks the small text and encoding helpers against fixed input and output tables. The helpers
 * covered are base64 in both directions, the debug renderings of JSON values and strings, and
 * lossy UTF-8 repair. Escaping of controls for log lines and the OS error text are checked too.
 */
#include <gtest/gtest.h>

#include "base/codec/base64.hpp"
#include "base/codec/json_text.hpp"
#include "base/fs/os_error.hpp"
#include "base/text/debug_quote.hpp"
#include "base/text/utf8.hpp"

namespace oskra {
namespace {

TEST(Base64, StandardAlphabetWithPadding) {
    // Padding follows input length mod 3: one leftover byte gives two '=' signs, two leftover
    // bytes give one.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(base64_encode({reinterpret_cast<const std::uint8_t*>(in.data()), in.size()}), out);
    std::uint8_t key[32] = {};
    // 32 bytes are 10 full 3-byte groups plus 2 bytes, so 11 groups of 4 characters make 44.
    EXPECT_EQ(base64_encode(key).size(), 44u);
}

TEST(Base64, DecodingIsStrictAboutAlphabetAndPadding) {
    // Errors give the decimal code of the first bad character and its offset: the line feed (10)
    // at 4, '-' (45) at 2, and '=' (61) where data follows it. A length that is not a multiple of
    // 4 fails as padding.
    const std::pair<std::string, Result<std::string>> cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9vYmFy", "foobar"},
        {"+/8=", "\xfb\xff"},
        {"Zm9v\nYmFy", fail("Invalid symbol 10, offset 4.")},
        {"Zm-v", fail("Invalid symbol 45, offset 2.")},
        {"Z===", fail("Invalid symbol 61, offset 1.")},
        {"Zg=a", fail("Invalid symbol 61, offset 2.")},
        {"Zm9", fail("Invalid padding")},
        {"Zg", fail("Invalid padding")},
        {"Zg=", fail("Invalid padding")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(base64_decode(in), out) << in;
    std::string all;
    // Every byte value from 0 to 255 must survive a round trip.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(base64_decode(base64_encode({reinterpret_cast<const std::uint8_t*>(all.data()), all.size()})), all);
}

TEST(DebugJson, NamesEachKind) {
    EXPECT_EQ(debug_json(12), "Number(12)");
    EXPECT_EQ(debug_json(nlohmann::json::parse(R"([null,true,-1.5,"a\"b",{"k":[]}])")),
              R"(Array [Null, Bool(true), Number(-1.5), String("a\"b"), Object {"k": Array []}])");
}

TEST(Utf8, LossyConversionReplacesEachBadSequence) {
    // The comments in the cases show how many replacement characters one bad sequence becomes.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"\xe2\x9f", "\xef\xbf\xbd"},                              // truncated sequence: one replacement
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate: not UTF-8
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(utf8_lossy(in), out);
        // Validity matches the repair: a string is valid exactly when lossy conversion leaves it
        // unchanged.
        EXPECT_EQ(is_valid_utf8(in), in == out);
    }
}

TEST(DebugQuote, EscapesQuotesControlsAndBadBytes) {
    EXPECT_EQ(debug_quote("/home/a\"b"), R"("/home/a\"b")");
    EXPECT_EQ(debug_quote("a\\b\nc\td\x01"), R"("a\\b\nc\td\u{1}")");
    // A byte that is not UTF-8 is shown as \xff, while valid multibyte text is kept as is.
    EXPECT_EQ(debug_quote("/d\xff/\xc3\xa9"), "\"/d\\xff/\xc3\xa9\"");
    EXPECT_EQ(debug_quote(""), "\"\"");
}

// Controls, including the Unicode line and paragraph separators, become escapes, so a name cannot
// start a new line that looks like a log entry. Unlike debug_quote, quotes are left unescaped.
TEST(EscapeControls, NoNameBreaksOrForgesALogLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notes.txt", "notes.txt"},
        {"a\n[oskra-desktop] forged.txt", R"(a\n[oskra-desktop] forged.txt)"},
        {"cr\rtab\tnul", R"(cr\rtab\tnul)"},
        {"esc\x1b[2Jdel\x7f", R"(esc\u{1b}[2Jdel\u{7f})"},
        {"back\\slash \"quoted\"", R"(back\\slash "quoted")"},
        {"nel\xc2\x85 ls\xe2\x80\xa8 ps\xe2\x80\xa9", R"(nel\u{85} ls\u{2028} ps\u{2029})"},
        {"caf\xc3\xa9 \xe2\x9f\xa6x\xe2\x9f\xa7", "caf\xc3\xa9 \xe2\x9f\xa6x\xe2\x9f\xa7"},
    };
    for (const auto& [name, logged] : cases) EXPECT_EQ(escape_controls(name), logged) << name;
}

// The message comes first, then the number in parentheses.
TEST(OsError, MessageThenNumber) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

}  // namespace
}  // namespace oskra
