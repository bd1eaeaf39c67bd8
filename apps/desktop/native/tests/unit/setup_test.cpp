#include <gtest/gtest.h>

#include "core/app/setup.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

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
    const std::string start = "[oskra-desktop] start: data_dir=\"" + root.str() +
                              "/da\\\"ta\" model_present=false server_js=/srv/server.js\n";
    EXPECT_TRUE(test::slurp(std::filesystem::path(data) / "oskra-desktop.log").starts_with(start));
    EXPECT_TRUE(err.starts_with(start));
    EXPECT_EQ(app.calls, std::vector<std::string>{"build_tray"});
}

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
