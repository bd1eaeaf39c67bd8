/*
 * Checks how the agent code finds its files and reads its options. config_path and plugin_dir are
 * built from HOME, then USERPROFILE, then the current folder. plugin_source names the plugin
 * folder under a resource root only when its manifest entry exists. unmask_mode, prompt_guard and
 * ignore_list keep only exact values of the right type and otherwise return defaults. Each case
 * table runs in a loop under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include "agent/locations.hpp"
#include "agent/options.hpp"
#include "agent_test_support.hpp"

namespace oskra::agent {
namespace {

using agent_test::ScopedEnv;
using agent_test::TempDir;
using agent_test::write_file;
using json = nlohmann::json;

// One environment setup and the two paths expected from it; an empty optional means the variable
// is unset, which differs from being set to an empty string.
struct HomeCase {
    std::optional<std::string> home;
    std::optional<std::string> profile;
    const char* config;
    const char* plugin;
};

// HOME wins over USERPROFILE, and a trailing slash on HOME is not doubled. The non-UTF-8 values
// fall through to the next source. '~' and relative values are used exactly as given, neither
// expanded nor made absolute.
TEST(AgentLocations, HomeFolderRule) {
    const HomeCase cases[] = {
        {"/home/user", std::nullopt, "/home/user/.oskra/mcp.json", "/home/user/.claude/skills/oskra"},
        {"/home/user/", std::nullopt, "/home/user/.oskra/mcp.json", "/home/user/.claude/skills/oskra"},
        {std::nullopt, "/profiles/user", "/profiles/user/.oskra/mcp.json", "/profiles/user/.claude/skills/oskra"},
        {std::nullopt, std::nullopt, "./.oskra/mcp.json", "./.claude/skills/oskra"},
        // Empty counts as set: relative paths, and USERPROFILE is not consulted.
        {"", "/profiles/user", ".oskra/mcp.json", ".claude/skills/oskra"},
        // Not UTF-8: treated as unset.
        {"/home/\xff\xfe", "/profiles/user", "/profiles/user/.oskra/mcp.json", "/profiles/user/.claude/skills/oskra"},
        {"/home/\xc3", std::nullopt, "./.oskra/mcp.json", "./.claude/skills/oskra"},
        {"~", std::nullopt, "~/.oskra/mcp.json", "~/.claude/skills/oskra"},
        {"rel/dir", std::nullopt, "rel/dir/.oskra/mcp.json", "rel/dir/.claude/skills/oskra"},
    };
    // Both variables are saved here and restored when the test ends, so each case may set or unset
    // them freely.
    ScopedEnv home("HOME"), profile("USERPROFILE");
    for (const auto& c : cases) {
        c.home ? home.set(*c.home) : home.unset();
        c.profile ? profile.set(*c.profile) : profile.unset();
        SCOPED_TRACE(c.config);
        // native() gives the exact string, so a leading './' and every separator must match byte
        // for byte.
        EXPECT_EQ(config_path().native(), c.config);
        EXPECT_EQ(plugin_dir().native(), c.plugin);
    }
}

// plugin_source takes an optional resource root and returns its 'plugin' subfolder only when the
// manifest entry in the hidden folder inside it exists.
TEST(AgentLocations, PluginSourceNeedsAManifestEntry) {
    TempDir res;
    // No root at all, and a root with no plugin folder, both give nullopt.
    EXPECT_EQ(plugin_source(std::nullopt), std::nullopt);
    EXPECT_EQ(plugin_source(res.path()), std::nullopt);
    std::filesystem::create_directories(res / "plugin/.claude-plugin");
    // The hidden manifest folder alone is not enough; the entry itself must exist.
    EXPECT_EQ(plugin_source(res.path()), std::nullopt);

    // A dangling link is absent; a link to a file, or a folder, is present: the manifest is not opened.
    std::filesystem::create_symlink(res / "missing.json", res / "plugin/.claude-plugin/plugin.json");
    // The link's target does not exist yet, so existence is judged through the link.
    EXPECT_EQ(plugin_source(res.path()), std::nullopt);
    write_file(res / "missing.json", "{}");
    // Once the target exists the same link counts, and its '{}' content is never parsed.
    EXPECT_EQ(plugin_source(res.path()), res / "plugin");
    std::filesystem::remove(res / "plugin/.claude-plugin/plugin.json");
    std::filesystem::create_directory(res / "plugin/.claude-plugin/plugin.json");
    // Even a directory in the manifest's place counts, so only existence is checked.
    EXPECT_EQ(plugin_source(res.path()), res / "plugin");
}

// Raw settings text and the words expected back from unmask_mode and prompt_guard.
struct WordCase {
    const char* settings;
    const char* unmask;
    const char* guard;
};

// Only the exact lower-case words 'receipt' and 'full' for unmask mode, and 'block' and 'warn' for
// the guard, get through. Case changes, padding, a newline, non-string values, wrong key case and
// a non-object root all give 'local' and 'off'.
TEST(AgentOptions, WordsOutsideTheAcceptedSetReadAsTheDefault) {
    const WordCase cases[] = {
        {R"({})", "local", "off"},
        {R"([])", "local", "off"},
        {R"({"agentUnmaskMode":"receipt","agentPromptGuard":"block"})", "receipt", "block"},
        {R"({"agentUnmaskMode":"full","agentPromptGuard":"warn"})", "full", "warn"},
        {R"({"agentUnmaskMode":"Receipt","agentPromptGuard":"Block"})", "local", "off"},
        {R"({"agentUnmaskMode":" receipt","agentPromptGuard":"warn "})", "local", "off"},
        {R"({"agentUnmaskMode":"receipt\n","agentPromptGuard":"full"})", "local", "off"},
        {R"({"agentUnmaskMode":true,"agentPromptGuard":1})", "local", "off"},
        {R"({"agentUnmaskMode":null,"agentPromptGuard":["block"]})", "local", "off"},
        {R"({"agentunmaskmode":"full","AgentPromptGuard":"block"})", "local", "off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        // json::parse throws on bad text, so every case here is valid JSON and the test is about
        // values only.
        const auto s = json::parse(c.settings);
        EXPECT_EQ(unmask_mode(s), c.unmask);
        EXPECT_EQ(prompt_guard(s), c.guard);
    }
}

// ignore_list trims white space from each string and drops non-strings and entries left empty. It
// keeps order and duplicates. It falls back to the four defaults when agentIgnore is missing, null
// or not an array, or when no entry survives.
TEST(AgentOptions, IgnoreListTrimsDropsAndFallsBack) {
    const std::vector<std::string> defaults{".env*", "**/*.pem", "**/*.key", "**/id_rsa*"};
    const std::pair<json, std::vector<std::string>> cases[] = {
        {json::object(), defaults},
        {{{"agentIgnore", nullptr}}, defaults},
        {{{"agentIgnore", json::array()}}, defaults},
        {{{"agentIgnore", json::object()}}, defaults},
        {{{"agentIgnore", ".env*"}}, defaults},
        {{{"agentIgnore", {" ", "", 7, false}}}, defaults},
        {{{"agentIgnore", {" **/*.pem ", 7, "", "   ", "**/*.pem"}}}, {"**/*.pem", "**/*.pem"}},
        {{{"agentIgnore", {"\t a b \r\n"}}}, {"a b"}},
        {{{"agentIgnore", {"\u00a0secrets/**\u3000", "\u2028x\u205f"}}}, {"secrets/**", "x"}},
        // A zero-width space is not white space and stays.
        {{{"agentIgnore", {" *.txt\u200b"}}}, {"*.txt\u200b"}},
        {{{"agentIgnore", {"\u0085"}}}, defaults},
        {json::array({1, 2}), defaults},
    };
    for (const auto& [settings, expected] : cases) {
        SCOPED_TRACE(settings.dump());
        EXPECT_EQ(ignore_list(settings), expected);
    }
}

}  // namespace
}  // namespace oskra::agent
