// What the set-up hook does for the service: persistence from the secret store, the composed
// environment, and the supervisor started last so that the first start already has that list.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "core/app/setup.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using namespace std::chrono_literals;
using test::ScopedEnv;
using test::slurp;
using test::TempDir;

// The supervisor runs this script with sh, because the test sets OSKRA_NODE and OSKRA_SERVER_JS to
// point at it.
const std::string kFakeService = std::string(OSKRA_TEST_DIR) + "/fixtures/fake-service.sh";
const std::string kKeychainError = "[oskra-desktop] persistence disabled \xE2\x80\x94 keychain error: ";

// Gives each case a fresh data folder and HOME, plus a session bus address at a path that does not
// exist, so a request for the persistence key fails with the keychain error instead of reaching a
// real secret store.
struct Hook {
    TempDir root;
    std::string data = root.str() + "/data";
    ScopedEnv data_env{"OSKRA_DATA_DIR", data};
    ScopedEnv home{"HOME", root.str()};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/oskra-test-bus"};
    test::FakeApp app;
    // Deriving the port from the process id keeps parallel test processes apart: pid 12345 gives
    // 52345, and every port falls in 40000–59999.
    std::shared_ptr<Sidecar> sidecar = std::make_shared<Sidecar>("b", "a", 40000 + (::getpid() % 20000));

    // Writes the settings, runs setup with its stderr captured and discarded, and returns the log
    // that setup wrote.
    std::string run(const std::string& settings) {
        test::write_file(std::filesystem::path(data) / "oskra-settings.json", settings);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(setup(sidecar, app));
        ::testing::internal::GetCapturedStderr();
        return slurp(std::filesystem::path(data) / "oskra-desktop.log");
    }
    bool has_row(const std::string& name) const {
        for (const auto& [n, v] : sidecar->env())
            if (n == name) return true;
        return false;
    }
};

// Only the JSON boolean false turns persistence off; the string "false" and 0 still ask for the
// key. When the store cannot be reached, persist() stays empty and OSKRA_PERSIST_PATH is left out,
// while the audit database row is still present.
TEST(SetupService, PersistenceIsOnUnlessExplicitlyFalse) {
    for (const char* settings : {"{}", R"({"persistMappings":"false"})", R"({"persistMappings":0})"}) {
        SCOPED_TRACE(settings);
        Hook hook;
        hook.sidecar->stopping = true;  // no service for this case
        const std::string log = hook.run(settings);
        EXPECT_NE(log.find(kKeychainError), std::string::npos) << "the key was asked for, and the store is absent";
        EXPECT_EQ(hook.sidecar->persist(), std::nullopt);
        EXPECT_TRUE(hook.has_row("OSKRA_AUDIT_DB"));
        EXPECT_FALSE(hook.has_row("OSKRA_PERSIST_PATH"));
    }
    Hook off;
    off.sidecar->stopping = true;
    // With an explicit false the key is never requested, so the keychain error does not appear.
    EXPECT_EQ(off.run(R"({"persistMappings":false})").find(kKeychainError), std::string::npos);
}

TEST(SetupService, FirstStartAlreadyHasTheComposedEnvironment) {
    Hook hook;
    ScopedEnv node("OSKRA_NODE", "sh");
    ScopedEnv server("OSKRA_SERVER_JS", kFakeService);
    ScopedEnv out("FAKE_OUT", hook.root.str());
    ScopedEnv modes("FAKE_MODES", "ready");
    // The settings reach the first start: countries ["it"] becomes OSKRA_COUNTRIES=it, and env.1
    // records the environment of that first process.
    hook.run(R"({"persistMappings":false,"intensity":"standard","countries":["it"]})");
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!hook.sidecar->service_token() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(hook.sidecar->service_token());
    const std::string env = slurp(hook.root / "env.1");
    EXPECT_NE(env.find("OSKRA_AUDIT_DB=" + hook.data + "/audit.db\n"), std::string::npos);
    EXPECT_NE(env.find("OSKRA_COUNTRIES=it\n"), std::string::npos);
    EXPECT_NE(env.find("OSKRA_TIER=regex\n"), std::string::npos);
    hook.sidecar->stopping = true;  // the detached supervisor ends with this child
    hook.sidecar->service.signal(SIGKILL);
    // Waits up to 2s for the supervisor to clear pid after the kill.
    const auto gone = std::chrono::steady_clock::now() + 2s;
    while (hook.sidecar->pid.load() != 0 && std::chrono::steady_clock::now() < gone) std::this_thread::sleep_for(10ms);
}

}  // namespace
}  // namespace oskra
