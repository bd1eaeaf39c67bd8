/*
 * Checks the pairing file that write() puts at the config path. It covers the exact text,
 * owner-only modes on the file and its folder, replacement of an old file or link, error text and
 * remove(). write() takes a port, a token and settings JSON and takes its options from the
 * settings. It writes them with a fixed key order and two-space indent, then returns the path or
 * an error string. ScopedHome points HOME at a fresh temporary folder, so the path is known and
 * nothing real is touched.
 */
#include <gtest/gtest.h>

#include "agent/locations.hpp"
#include "agent/pairing_file.hpp"
#include "agent_test_support.hpp"

namespace oskra::agent {
namespace {

using agent_test::mode_bits;
using agent_test::read_file;
using agent_test::ScopedHome;
using agent_test::ScopedUmask;
using agent_test::write_file;
using json = nlohmann::json;

// The text write() gives for port 8787, token 'agent-tok' and empty settings: default unmask mode
// and guard, the four default ignore patterns, and no trailing newline.
constexpr const char* kDefaultFile =
    "{\n"
    "  \"version\": 1,\n"
    "  \"port\": 8787,\n"
    "  \"token\": \"agent-tok\",\n"
    "  \"unmaskMode\": \"local\",\n"
    "  \"promptGuard\": \"off\",\n"
    "  \"scope\": {\n"
    "    \"ignore\": [\n"
    "      \".env*\",\n"
    "      \"**/*.pem\",\n"
    "      \"**/*.key\",\n"
    "      \"**/id_rsa*\"\n"
    "    ]\n"
    "  }\n"
    "}";

TEST(AgentPairingFile, ExactBytesAndOwnerOnlyUnderEitherUmask) {
    // The modes come out as 0600 and 0700 under a permissive, a strict and a zero umask, so they
    // do not depend on the umask.
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        ScopedHome home;
        ScopedUmask umask(mask);
        auto written = write(8787, "agent-tok", json::object());
        ASSERT_TRUE(written) << written.error();
        // The returned path is the config path under the scoped home.
        EXPECT_EQ(*written, home / ".oskra/mcp.json");
        EXPECT_EQ(read_file(*written), kDefaultFile);
        EXPECT_EQ(mode_bits(*written), 0600u);
        // The folder that holds the token is the owner's alone.
        EXPECT_EQ(mode_bits(home / ".oskra"), 0700u);
    }
}

TEST(AgentPairingFile, AFolderAnOlderVersionLeftOpenIsClosed) {
    ScopedHome home;
    // Home is set to 0755 so the last check shows write() tightens only its own folder and leaves
    // the parent alone.
    std::filesystem::permissions(home.path(), std::filesystem::perms(0755));
    std::filesystem::create_directories(home / ".oskra");
    // An existing folder with group and world bits must be narrowed to 0700, not accepted just
    // because it exists.
    std::filesystem::permissions(home / ".oskra", std::filesystem::perms(0755));
    ASSERT_TRUE(write(8787, "agent-tok", json::object()));
    EXPECT_EQ(mode_bits(home / ".oskra"), 0700u);
    EXPECT_EQ(mode_bits(home / ".oskra/mcp.json"), 0600u);
    EXPECT_EQ(mode_bits(home.path()), 0755u) << "the home folder is not the program's to change";
}

// Settings carry escapes, a tab, a control character, non-ASCII text, DEL and an unrelated key,
// showing the output order is fixed and unknown keys are dropped.
TEST(AgentPairingFile, KeysKeepTheirOrderAndOptionsComeFromSettings) {
    ScopedHome home;
    const auto settings =
        json::parse(R"({"agentIgnore":["a\"b\\c","t\tab","\u0001x","/é/ü","\u007f"],"agentPromptGuard":"block",)"
                    R"("agentSurface":true,"agentUnmaskMode":"receipt"})");
    // 65535 is the largest port, and the quote in the token must come out escaped.
    auto written = write(65535, "tok\"en", settings);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_file(*written),
              "{\n"
              "  \"version\": 1,\n"
              "  \"port\": 65535,\n"
              "  \"token\": \"tok\\\"en\",\n"
              "  \"unmaskMode\": \"receipt\",\n"
              "  \"promptGuard\": \"block\",\n"
              "  \"scope\": {\n"
              "    \"ignore\": [\n"
              "      \"a\\\"b\\\\c\",\n"
              "      \"t\\tab\",\n"
              "      \"\\u0001x\",\n"
              "      \"/é/ü\",\n"
              "      \"\x7f\"\n"
              "    ]\n"
              "  }\n"
              "}");
}

TEST(AgentPairingFile, SerializerEscapesControlCharacters) {
    PairingFile p{.port = 0,
                  .token = std::string("\b\f\n\r\x1f\x00", 6),
                  .unmask_mode = "local",
                  .prompt_guard = "off",
                  .scope = {.ignore = {"x"}}};
    const auto text = serialize(p);
    EXPECT_NE(text.find(R"("token": "\b\f\n\r\u001f\u0000",)"), std::string::npos) << text;
    EXPECT_NE(text.find("\"port\": 0,"), std::string::npos);
    // The same text parses back to the same values.
    const auto parsed = json::parse(text);
    // Parsing the text back proves the escapes are valid JSON, not only that they match the
    // expected bytes.
    EXPECT_EQ(parsed["token"], p.token);
}

TEST(AgentPairingFile, ReplacesAnOldFileOrLinkWithAFreshOwnerOnlyFile) {
    ScopedHome home;
    const auto path = home / ".oskra/mcp.json";
    // The old file is longer than the new text, so the exact content check shows no tail of old
    // bytes remains, and the 0644 mode does not carry over.
    write_file(path, "old content that is longer than the new one ..........................................");
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    ASSERT_TRUE(write(8787, "agent-tok", json::object()));
    EXPECT_EQ(read_file(path), kDefaultFile);
    EXPECT_EQ(mode_bits(path), 0600u);

    // A link at the path is deleted, not followed; its target keeps its content and mode.
    std::filesystem::remove(path);
    write_file(home / "elsewhere", "precious");
    std::filesystem::permissions(home / "elsewhere", std::filesystem::perms(0644));
    // A link at the pairing path pointing to a world-readable file elsewhere in the home.
    std::filesystem::create_symlink(home / "elsewhere", path);
    ASSERT_TRUE(write(8787, "agent-tok", json::object()));
    // The path ends as a regular file, while the link's target keeps 'precious' and 0644.
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(read_file(path), kDefaultFile);
    EXPECT_EQ(read_file(home / "elsewhere"), "precious");
    EXPECT_EQ(mode_bits(home / "elsewhere"), 0644u);

    // Same inputs, same bytes.
    const auto first = read_file(path);
    // Writing again with the same inputs gives identical bytes, so the output depends only on its
    // inputs.
    ASSERT_TRUE(write(8787, "agent-tok", json::object()));
    EXPECT_EQ(read_file(path), first);
}

TEST(AgentPairingFile, FailuresNameThePathAndTheSystemError) {
    ScopedHome home;
    // A plain file where the folder goes makes folder creation fail, and that file's content is
    // left as it was.
    write_file(home / ".oskra", "a file where the folder should be");
    auto r = write(8787, "agent-tok", json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "cannot create " + (home / ".oskra").string() + ": File exists (os error 17)");
    EXPECT_EQ(read_file(home / ".oskra"), "a file where the folder should be");

    std::filesystem::remove(home / ".oskra");
    // A directory at the file's path makes the write step fail; only the message prefix is
    // compared.
    std::filesystem::create_directories(home / ".oskra/mcp.json");
    r = write(8787, "agent-tok", json::object());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("cannot write " + (home / ".oskra/mcp.json").string() + ": ")) << r.error();
}

// remove() returns nothing and is called with no file, after a write, and twice in a row. It
// deletes the pairing file and leaves the folder.
TEST(AgentPairingFile, RemoveIsQuietAndKeepsTheFolder) {
    ScopedHome home;
    remove();
    ASSERT_TRUE(write(8787, "agent-tok", json::object()));
    remove();
    remove();
    EXPECT_FALSE(std::filesystem::exists(home / ".oskra/mcp.json"));
    EXPECT_TRUE(std::filesystem::is_directory(home / ".oskra"));
}

}  // namespace
}  // namespace oskra::agent
