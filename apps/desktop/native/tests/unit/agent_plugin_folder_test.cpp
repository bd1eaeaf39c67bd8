/*
 * Checks three plugin folder helpers. is_ours judges a folder by the name in its manifest.
 * copy_tree copies a source tree into a target folder. remove_plugin deletes the plugin folder
 * under the scoped home only when is_ours accepts it. The tests pin the rules on links and special
 * files: the manifest must be a regular file, copy_tree refuses links and special files in the
 * source and never writes through a link in the target, and removal deletes links without
 * following them. Errors come back as strings that the tests compare exactly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "agent/locations.hpp"
#include "agent/plugin_folder.hpp"
#include "agent_test_support.hpp"

namespace oskra::agent {
namespace {

namespace fs = std::filesystem;
using agent_test::mode_bits;
using agent_test::read_file;
using agent_test::ScopedHome;
using agent_test::ScopedUmask;
using agent_test::TempDir;
using agent_test::write_file;

// Puts text at the manifest path inside the folder, creating the folders on the way.
void write_manifest(const fs::path& folder, const std::string& text) {
    write_file(folder / ".claude-plugin/plugin.json", text);
}

// A manifest is accepted only when the whole file is one JSON object whose top-level name is
// exactly the expected string. JSON escapes count as the characters they stand for, and
// surrounding white space and extra keys are fine. Comments, trailing commas, trailing text, a
// second value and the extra bytes shown in two cases all reject it.
TEST(AgentPluginFolder, IsOursJudgesTheManifestNameOnly) {
    const std::pair<std::string, bool> cases[] = {
        {R"({"name":"oskra"})", true},
        {" \t\r\n{\"name\": \"oskra\", \"version\": \"0.14.0\", \"skills\": []}\n ", true},
        {R"({"name":"\u006fskra"})", true},
        {R"({"name":"Oskra"})", false},
        {R"({"name":" oskra"})", false},
        {R"({"name":"oskra "})", false},
        {R"({"name":5})", false},
        {R"({"name":["oskra"]})", false},
        {R"({"plugin":{"name":"oskra"}})", false},
        {R"([{"name":"oskra"}])", false},
        {R"("oskra")", false},
        {"", false},
        {R"({"name":"oskra"} x)", false},
        {R"({"name":"oskra"}{})", false},
        {R"({"name":"oskra",})", false},
        {"// ours\n{\"name\":\"oskra\"}", false},
        {"\xEF\xBB\xBF{\"name\":\"oskra\"}", false},
        {"{\"name\":\"oskra\",\"x\":\"\xff\"}", false},
        {R"({"name":"other-tool"})", false},
    };
    for (const auto& [manifest, ours] : cases) {
        // A fresh folder for each case, so no manifest carries over between cases.
        TempDir dir;
        write_manifest(dir.path(), manifest);
        EXPECT_EQ(is_ours(dir.path()), ours) << manifest;
    }
}

// is_ours answers false for a missing path, a plain file, a FIFO manifest and a linked manifest,
// but follows a link on the folder itself.
TEST(AgentPluginFolder, IsOursReadsOnlyARegularManifestFile) {
    TempDir dir;
    EXPECT_FALSE(is_ours(dir / "missing"));
    write_file(dir / "plain", "x");
    EXPECT_FALSE(is_ours(dir / "plain"));

    // A FIFO must neither block the caller nor count.
    fs::create_directories(dir / "fifo/.claude-plugin");
    // Opening a FIFO for reading blocks until a writer appears, so this test finishes only if
    // is_ours declines it without waiting.
    ASSERT_EQ(::mkfifo((dir / "fifo/.claude-plugin/plugin.json").c_str(), 0600), 0);
    EXPECT_FALSE(is_ours(dir / "fifo"));

    // A manifest that is a link, even to an own manifest, is not taken as ours.
    write_manifest(dir / "real", R"({"name":"oskra"})");
    fs::create_directories(dir / "linked/.claude-plugin");
    fs::create_symlink(dir / "real/.claude-plugin/plugin.json", dir / "linked/.claude-plugin/plugin.json");
    EXPECT_TRUE(is_ours(dir / "real"));
    // The same bytes reached through a link are refused, so the check applies to the manifest
    // entry itself.
    EXPECT_FALSE(is_ours(dir / "linked"));

    // The folder itself may be a link to an own folder.
    fs::create_directory_symlink(dir / "real", dir / "alias");
    EXPECT_TRUE(is_ours(dir / "alias"));
}

// Under umask 077, copied files keep their source modes exactly, while new folders get 0777 less
// the umask.
TEST(AgentPluginFolder, CopyKeepsExactFileModesWhateverTheUmask) {
    ScopedUmask umask(077);
    TempDir dir;
    const auto src = dir / "src";
    write_file(src / "bin/launch", "#!/bin/sh\n");
    write_file(src / "readme.md", "hello");
    write_file(src / ".claude-plugin/plugin.json", R"({"name":"oskra"})");
    fs::create_directories(src / "empty");
    ::chmod((src / "bin/launch").c_str(), 0755);
    ::chmod((src / "readme.md").c_str(), 0604);
    ::chmod((src / "bin").c_str(), 0700);

    // The target's parents a/b do not exist yet and are created.
    auto r = copy_tree(src, dir / "a/b/to");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_file(dir / "a/b/to/bin/launch"), "#!/bin/sh\n");
    EXPECT_EQ(mode_bits(dir / "a/b/to/bin/launch"), 0755u);
    EXPECT_EQ(mode_bits(dir / "a/b/to/readme.md"), 0604u);
    EXPECT_EQ(mode_bits(dir / "a/b/to/bin"), 0700u);  // 0777 less the umask, not the source's mode
    // The new top target folder also gets 0700 from the umask.
    EXPECT_EQ(mode_bits(dir / "a/b/to"), 0700u);
    // Empty folders are copied too.
    EXPECT_TRUE(fs::is_directory(dir / "a/b/to/empty"));
    EXPECT_TRUE(fs::is_empty(dir / "a/b/to/empty"));
    EXPECT_TRUE(is_ours(dir / "a/b/to"));
}

// copy_tree overwrites files of the same name, leaves other target files in place, and follows a
// link given as the source root.
TEST(AgentPluginFolder, CopyMergesIntoAnExistingFolderAndAcceptsALinkedSource) {
    TempDir dir;
    write_file(dir / "src/a.txt", "new");
    // The old content is longer than the new, so the exact read shows no leftover tail.
    write_file(dir / "to/a.txt", "old and longer");
    write_file(dir / "to/keep.txt", "kept");
    fs::create_directory_symlink(dir / "src", dir / "src-link");
    ASSERT_TRUE(copy_tree(dir / "src-link", dir / "to"));
    EXPECT_EQ(read_file(dir / "to/a.txt"), "new");
    EXPECT_EQ(read_file(dir / "to/keep.txt"), "kept");
}

// Each case puts one bad entry in an otherwise empty source. The copy fails with the given text
// and nothing appears at that entry's place in the target. A link to a folder gets the same text
// as a link to a file.
TEST(AgentPluginFolder, CopyRefusesLinksAndSpecialFiles) {
    TempDir dir;
    write_file(dir / "outside/secret", "do not copy");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string error;
    };
    const Case cases[] = {
        {"link to file", [&](const fs::path& p) { fs::create_symlink(dir / "outside/secret", p); },
         "the source path is a symbolic link; the plugin is copied from regular files only"},
        {"link to folder", [&](const fs::path& p) { fs::create_directory_symlink(dir / "outside", p); },
         "the source path is a symbolic link; the plugin is copied from regular files only"},
        {"fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
         "the source path is neither a regular file nor a symlink to a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir run;
        fs::create_directories(run / "src");
        c.make(run / "src/entry");
        auto r = copy_tree(run / "src", run / "to");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
        // symlink_status is used so that even a dangling link at the target entry would count as
        // present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(run / "to/entry")));
    }
}

// A link already standing at a target file name makes the copy fail with the system error shown,
// and the file it points to stays unchanged.
TEST(AgentPluginFolder, CopyNeverWritesThroughALinkInTheTarget) {
    TempDir dir;
    write_file(dir / "src/a.txt", "new");
    write_file(dir / "victim", "untouched");
    fs::create_directories(dir / "to");
    fs::create_symlink(dir / "victim", dir / "to/a.txt");
    auto r = copy_tree(dir / "src", dir / "to");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Too many levels of symbolic links (os error 40)");
    EXPECT_EQ(read_file(dir / "victim"), "untouched");
}

// The target and its missing parent are created before the source is read, so a failed copy leaves
// an empty target folder behind.
TEST(AgentPluginFolder, CopyFromAMissingSourceCreatesTheTargetThenFails) {
    TempDir dir;
    auto r = copy_tree(dir / "nope", dir / "x/to");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "No such file or directory (os error 2)");
    EXPECT_TRUE(fs::is_directory(dir / "x/to"));
}

// remove_plugin succeeds and creates nothing when nothing is there. It refuses a folder with no
// manifest, a foreign name or an unparsable manifest, and a plain file. It deletes an accepted
// folder with all its content but keeps the parent.
TEST(AgentPluginFolder, RemoveTakesOnlyOurOwnFolder) {
    ScopedHome home;
    const auto target = home / ".claude/skills/oskra";
    // The refusal text starts with the full target path.
    const std::string refusal = target.string() + " was not written by Oskra; not removing it";

    EXPECT_TRUE(remove_plugin());  // nothing there
    EXPECT_FALSE(fs::exists(home / ".claude"));

    write_file(target / "notes.md", "someone else's");
    auto r = remove_plugin();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), refusal);
    write_manifest(target, R"({"name":"other"})");
    EXPECT_EQ(remove_plugin().error(), refusal);
    write_manifest(target, "not json");
    EXPECT_EQ(remove_plugin().error(), refusal);
    // Each refusal left the folder's content untouched.
    EXPECT_EQ(read_file(target / "notes.md"), "someone else's");

    fs::remove_all(target);
    write_file(target, "a plain file");
    EXPECT_EQ(remove_plugin().error(), refusal);
    EXPECT_EQ(read_file(target), "a plain file");

    fs::remove(target);
    write_manifest(target, R"({"name":"oskra"})");
    write_file(target / "deep/er/file", "x");
    ASSERT_TRUE(remove_plugin());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    // Only the plugin folder goes; its parent folder stays.
    EXPECT_TRUE(fs::is_directory(home / ".claude/skills"));
}

// Links inside the plugin folder are removed as links. A link standing in for the folder is
// removed without touching what it points to. A dangling link is left in place and still counts as
// success.
TEST(AgentPluginFolder, RemovalNeverFollowsLinks) {
    ScopedHome home;
    const auto target = home / ".claude/skills/oskra";
    write_file(home / "outside/keep.txt", "keep");
    // outside has a valid manifest of its own, so it would pass is_ours if reached through a link.
    write_manifest(home / "outside", R"({"name":"oskra"})");

    // A link inside our folder goes; what it points to stays.
    write_manifest(target, R"({"name":"oskra"})");
    fs::create_directory_symlink(home / "outside", target / "linked-dir");
    fs::create_symlink(home / "outside/keep.txt", target / "linked-file");
    ASSERT_TRUE(remove_plugin());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_EQ(read_file(home / "outside/keep.txt"), "keep");

    // The folder itself a link to an own folder: only the link goes.
    fs::create_directory_symlink(home / "outside", target);
    ASSERT_TRUE(remove_plugin());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(is_ours(home / "outside"));
    EXPECT_EQ(read_file(home / "outside/keep.txt"), "keep");

    // A dangling link counts as absent and stays.
    fs::create_symlink(home / "gone", target);
    // With nothing readable behind the link, remove_plugin still succeeds and the link remains.
    ASSERT_TRUE(remove_plugin());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
}

}  // namespace
}  // namespace oskra::agent
