/*
 * Runs the start-up routine setup against a temporary data folder named by OSKRA_DATA_DIR. HOME
 * and the D-Bus session address are redirected so the routine stays inside the temp tree. Each
 * test sets the sidecar's stopping flag before the call and uses a TrayApp that records build_tray
 * and can be made to fail. The checks cover the recorded folders and the start log line, the
 * owner-only modes given to the folder and the files it keeps, and that a tray error ends
 * start-up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/app/setup.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

// Extends the fake shell with a tray builder that records its call and fails with tray_error when
// one is set.
struct TrayApp : test::FakeApp {
    [[nodiscard]] Result<void> build_tray() override {
        calls.push_back("build_tray");
        if (tray_error) return fail(*tray_error);
        return {};
    }
    std::optional<std::string> tray_error;
};

TEST(Setup, RecordsDirectoriesLogsTheStartLineAndBuildsTheTray) {
    test::TempDir root;
    // The embedded quote shows that the start line quotes and escapes the data path.
    const std::string data = (root / "da\"ta").string();
    test::ScopedEnv env("OSKRA_DATA_DIR", data);
    test::ScopedEnv server("OSKRA_SERVER_JS", "/srv/server.js");
    test::ScopedEnv home("HOME", root.str());  // the hook removes a stale pairing file there
    // Keep the hook away from any real keyring and from starting a service.
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/oskra-test-bus");
    test::write_file(std::filesystem::path(data) / "oskra-settings.json", R"({"persistMappings":false})");
    TrayApp app;
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->stopping = true;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(setup(sidecar, app));
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(sidecar->dir(), data);
    EXPECT_FALSE(sidecar->lite().empty());
    // Expected start line: the path in double quotes with its inner quote backslash-escaped,
    // model_present=false because no model is planted, and server_js unquoted.
    const std::string start = "[oskra-desktop] start: data_dir=\"" + root.str() +
                              "/da\\\"ta\" model_present=false server_js=/srv/server.js\n";
    EXPECT_TRUE(test::slurp(std::filesystem::path(data) / "oskra-desktop.log").starts_with(start));
    // The same line goes to stderr as well as to oskra-desktop.log.
    EXPECT_TRUE(err.starts_with(start));
    EXPECT_EQ(app.calls, std::vector<std::string>{"build_tray"});
}

// lstat reports on a link itself rather than its target; 0 stands for an entry that could not be
// stat'ed.
unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An older version made the folder 0755 and its files 0644: after a start only the owner can read
// what the program and its service keep there, and what the user put there is left as it was.
TEST(Setup, TheDataFolderAndWhatItKeepsAreOwnerOnlyAfterAStart) {
    test::TempDir root;
    const std::filesystem::path data = root / "data";
    test::ScopedEnv env("OSKRA_DATA_DIR", data.string());
    test::ScopedEnv home("HOME", root.str());
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/oskra-test-bus");
    // These are the names the program keeps, including a suffixed copy of mappings.enc. Each is
    // planted world-readable and must end up at 0600.
    const std::vector<std::string> kept = {
        "oskra-settings.json", "oskra-desktop.log",  "usage.jsonl",
        "dev-trace.jsonl",     "audit.db",           "audit.db-wal",
        "audit.db-shm",        "audit.db.key",       "mappings.enc",
        "mappings.enc.lock",   "token-numbers.json", "mappings.enc.unreadable-20250101T000000Z-a1b2c3",
    };
    for (const auto& name : kept)
        test::write_file(data / name,
                         name == "oskra-settings.json" ? R"({"persistMappings":false,"agentSurface":true})" : "x");
    test::write_file(data / "unmask/restored-1.md", "x");
    test::write_file(data / "notes.txt", "the user's own");
    // .oskra under HOME starts at 0755. After setup it must be 0700 and hold an mcp.json at 0600,
    // a file the test never planted.
    std::filesystem::create_directories(root / ".oskra");
    for (const auto& p : std::filesystem::recursive_directory_iterator(data))
        std::filesystem::permissions(p.path(), std::filesystem::perms(p.is_directory() ? 0755 : 0644));
    std::filesystem::permissions(data, std::filesystem::perms(0755));
    std::filesystem::permissions(root / ".oskra", std::filesystem::perms(0755));
    // This link inside the data folder points outside it; its target must keep 0644.
    std::filesystem::create_symlink(root / "elsewhere", data / "usage.jsonl.link");
    test::write_file(root / "elsewhere", "x");
    std::filesystem::permissions(root / "elsewhere", std::filesystem::perms(0644));

    TrayApp app;
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->stopping = true;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(setup(sidecar, app));
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(mode_of(data), 0700u);
    for (const auto& name : kept) EXPECT_EQ(mode_of(data / name), 0600u) << name;
    EXPECT_EQ(mode_of(data / "unmask"), 0700u);
    EXPECT_EQ(mode_of(data / "notes.txt"), 0644u) << "not the program's";
    EXPECT_EQ(mode_of(root / "elsewhere"), 0644u) << "a link is not followed";
    EXPECT_EQ(mode_of(root / ".oskra"), 0700u);
    EXPECT_EQ(mode_of(root / ".oskra/mcp.json"), 0600u);
}

TEST(Setup, ANewDataFolderIsOwnerOnlyFromTheStart) {
    test::TempDir root;
    const std::filesystem::path data = root / "new/data";
    test::ScopedEnv env("OSKRA_DATA_DIR", data.string());
    test::ScopedEnv home("HOME", root.str());
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/oskra-test-bus");
    // Under umask 022 a plain new folder would be 0755 and files 0644, so the 0700/0600 results
    // show that setup sets owner-only modes itself.
    const mode_t old_mask = ::umask(022);
    TrayApp app;
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->stopping = true;
    ::testing::internal::CaptureStderr();
    // The result is saved to a bool so the stderr capture and the umask are undone before
    // ASSERT_TRUE can leave the test.
    const bool started = static_cast<bool>(setup(sidecar, app));
    ::testing::internal::GetCapturedStderr();
    ::umask(old_mask);
    ASSERT_TRUE(started);
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(data / "oskra-desktop.log"), 0600u);
}

// The tray's error text comes back unchanged as setup's error.
TEST(Setup, ATrayMenuErrorEndsStartUp) {
    test::TempDir root;
    test::ScopedEnv env("OSKRA_DATA_DIR", root.str());
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/oskra-test-bus");
    TrayApp app;
    app.tray_error = "menu failed";
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->stopping = true;
    ::testing::internal::CaptureStderr();
    auto r = setup(sidecar, app);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "menu failed");
}

}  // namespace
}  // namespace oskra
