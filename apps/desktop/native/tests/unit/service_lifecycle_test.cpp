// Commands that end, reset or reconfigure the running service, against the stand-in script.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/stat.h>

#include "core/commands/registry.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "test_support.hpp"

namespace oskra {
// The two registration functions whose commands these tests look up by name.
void register_service_commands(Registry& registry);
void register_lifecycle_commands(Registry& registry);

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::slurp;
using test::TempDir;
using test::write_file;

// Shell script launched as the service. The checks below read the starts file it appends to and
// the env.N file it leaves for each start.
const std::string kFakeService = std::string(OSKRA_TEST_DIR) + "/fixtures/fake-service.sh";
// Short, so that the tests wait for restarts rather than for the pause before them.
constexpr auto kRestartPause = 100ms;

// Polls every 10 ms until pred holds or the limit passes, then checks once more, so a condition
// that became true at the deadline still counts.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 20000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return pred();
}

// Lets a test observe the moment a relaunch is requested. on_relaunch must be set first, because
// calling an empty std::function throws.
struct RelaunchRecorder : test::FakeApp {
    std::function<void()> on_relaunch;
    void relaunch() override { on_relaunch(); }
};

class Lifecycle : public ::testing::Test {
protected:
    void start(const std::string& modes) {
        // Deriving the port from the process id gives 40000 to 59999, so concurrent test processes
        // are unlikely to share one.
        sidecar = std::make_shared<Sidecar>("b", "a", 40000 + (::getpid() % 20000));
        sidecar->set_dir(dir.str());
        // Points the lite model at a folder that does not exist, so the lite model is absent.
        sidecar->set_lite(dir.str() + "/no-lite");
        // Through the application's own environment: the commands recompose the service's list.
        fake_out.emplace("FAKE_OUT", dir.str());
        fake_modes.emplace("FAKE_MODES", modes);
        store_file.emplace("STORE_FILE", store());
        register_service_commands(registry);
        register_lifecycle_commands(registry);
        ctx.sidecar = sidecar;
        ctx.app = &app;
        // The supervisor runs on its own thread with short pauses. start returns only after a
        // service token is set by the first start.
        loop = std::thread(supervise, sidecar,
                           ServiceCommand{.node = "sh",
                                          .server_js = kFakeService,
                                          .data_dir = dir.str(),
                                          .restart_pause = kRestartPause,
                                          .retry_pause = kRestartPause});
        ASSERT_TRUE(eventually([&] { return sidecar->service_token().has_value(); }));
    }
    void TearDown() override {
        // Tests that never started, or that already joined the loop, skip shutdown.
        if (!sidecar || !loop.joinable()) return;
        // stopping is set before the kill so the supervisor ends instead of starting another
        // service, and the join can return.
        sidecar->stopping.store(true);
        sidecar->service.signal(SIGKILL);
        loop.join();
    }
    [[nodiscard]] Result<json> run(const std::string& name, json args = json::object()) {
        // Calls the handler directly, bypassing the dispatcher's argument checks.
        return registry.find(name)->handler(ctx, Args(std::move(args)));
    }
    std::string store() const { return dir.str() + "/mappings.enc"; }
    // One line per service start.
    std::size_t starts() const {
        const std::string s = slurp(dir / "starts");
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    TempDir dir;
    std::shared_ptr<Sidecar> sidecar;
    std::optional<test::ScopedEnv> fake_out, fake_modes, store_file;
    Registry registry;
    CommandContext ctx;
    RelaunchRecorder app;
    std::thread loop;
};

TEST_F(Lifecycle, ForgetMappingsKeepsTheStoreGoneWhenTheOldServiceFlushesOnExit) {
    // write-on-term makes the old service write the store while it exits, so forget_mappings has
    // to remove it again after the old process is gone.
    start("write-on-term,ready");
    write_file(store(), "old mappings");
    // Stores the service set aside go too; what only looks like one, or a folder with content, stays.
    write_file(dir / "mappings.enc.unreadable-20250101T000000Z-a1b2c3", "a store another key wrote");
    std::filesystem::create_directory(dir / "mappings.enc.unreadable-20250102T000000Z-d4e5f6");
    ASSERT_EQ(::mkfifo((dir / "mappings.enc.unreadable-20250103T000000Z-0a0b0c").c_str(), 0600), 0);
    write_file(dir / "mappings.enc.unreadable-20250104T000000Z-ffffff/note.txt", "a user's file");
    write_file(dir / "mappings.enc.bak", "kept");
    EXPECT_EQ(run("forget_mappings"), json(nullptr));
    // Waits for the token of the second start, i.e. the restarted service.
    ASSERT_TRUE(eventually([&] { return sidecar->service_token() == "tok-2"; }));
    EXPECT_FALSE(exists("mappings.enc")) << "the old process wrote it while exiting; it was wiped again";
    for (const char* gone :
         {"mappings.enc.unreadable-20250101T000000Z-a1b2c3", "mappings.enc.unreadable-20250102T000000Z-d4e5f6",
          "mappings.enc.unreadable-20250103T000000Z-0a0b0c"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists("mappings.enc.unreadable-20250104T000000Z-ffffff/note.txt"));
    EXPECT_TRUE(exists("mappings.enc.bak"));
    EXPECT_NE(
        slurp(dir / "oskra-desktop.log").find("[oskra-desktop] mappings forgotten (disk wiped + sidecar bounced)\n"),
        std::string::npos);
}

TEST_F(Lifecycle, PersistOffDropsTheRowsAndTheStore) {
    start("write-on-term,ready");
    // Seeds an active pair so the command has rows and a store to remove.
    sidecar->set_persist(PersistPair{store(), "k"});
    write_file(store(), "old mappings");
    EXPECT_EQ(run("set_persist", {{"enabled", false}}), json(nullptr));
    EXPECT_EQ(sidecar->persist(), std::nullopt);
    for (const auto& [name, value] : sidecar->env()) EXPECT_FALSE(name.starts_with("OSKRA_PERSIST")) << name;
    // Turning persistence off also restarts the service.
    ASSERT_TRUE(eventually([&] { return starts() == 2; }));
    EXPECT_FALSE(exists("mappings.enc"));
    EXPECT_EQ(json::parse(slurp(dir / "oskra-settings.json"))["persistMappings"], false);
    EXPECT_NE(slurp(dir / "oskra-desktop.log").find("[oskra-desktop] persistence set to false\n"), std::string::npos);
}

TEST_F(Lifecycle, SettingCommandsRestartWithTheNewEnvironment) {
    start("ready");
    // Intensity names are case-sensitive.
    EXPECT_EQ(run("set_intensity", {{"level", "High"}}), fail("invalid intensity: High"));
    // Every code reaches the service's environment, so what cannot be one is refused whole.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"es", " fr"}, "invalid country code: \" fr\""},
        {{"ESP"}, "invalid country code: \"ESP\""},
        {{""}, "invalid country code: \"\""},
        {{"\xC3\xA9s"}, "invalid country code: \"\u00e9s\""},
        {{std::string(300 * 1024, 'E')}, "invalid country code: \"EEEEEEEEEEEEEEEE\"..."},
        {std::vector<std::string>(65, "es"), "too many countries: 65 (at most 64)"},
    };
    // A long entry is quoted only by its first 16 characters followed by "...".
    for (const auto& [countries, error] : refused)
        EXPECT_EQ(run("set_countries", {{"countries", countries}}), fail(error));
    // Refused calls write no settings and cause no restart.
    EXPECT_FALSE(exists("oskra-settings.json"));
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(run("set_countries", {{"countries", {"es", "gb"}}}), json(nullptr));
    ASSERT_TRUE(eventually([&] { return starts() == 2 && sidecar->service_token().has_value(); }));
    EXPECT_NE(slurp(dir / "env.2").find("OSKRA_COUNTRIES=es,gb\n"), std::string::npos);
    EXPECT_NE(slurp(dir / "oskra-desktop.log").find("[oskra-desktop] countries set to [\"es\", \"gb\"]\n"),
              std::string::npos);
    EXPECT_EQ(run("set_intensity", {{"level", "standard"}}), json(nullptr));
    ASSERT_TRUE(eventually([&] { return starts() == 3; }));
    EXPECT_NE(slurp(dir / "env.3").find("OSKRA_TIER=regex\n"), std::string::npos);
}

TEST_F(Lifecycle, FactoryResetNeedsDeveloperModeThenStopsForGood) {
    // An unreachable session bus makes the keychain unavailable.
    test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    start("ignore-term");
    // devMode stored as the text "true" does not count; the JSON true below does.
    write_file(dir / "oskra-settings.json", R"({"devMode":"true"})");
    write_file(dir / "models/x", "");
    EXPECT_EQ(run("factory_reset", {{"includeModels", true}}), fail("factory reset requires developer mode"));
    EXPECT_TRUE(exists("oskra-settings.json"));
    EXPECT_FALSE(sidecar->stopping.load());

    write_file(dir / "oskra-settings.json", R"({"devMode":true})");
    for (const char* f : {"mappings.enc", "mappings.enc.lock", "mappings.enc.unreadable-20250101T000000Z-a1b2c3",
                          "usage.jsonl", "dev-trace.jsonl", "audit.db", "tesseract/worker.min.js", "unmask/keep"})
        write_file(dir / f, "x");
    // Taken before the reset, which clears the stored pid.
    const int pid = static_cast<int>(sidecar->pid.load());
    // With includeModels false, models, OCR assets and the unmask folder stay. Settings, stores,
    // usage and trace files, the audit database and the log go.
    EXPECT_EQ(run("factory_reset", {{"includeModels", false}}), json(nullptr));
    EXPECT_FALSE(sidecar->service.attached()) << "SIGKILL followed the ignored SIGTERM";
    EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0; }));
    for (const char* f :
         {"oskra-settings.json", "mappings.enc", "mappings.enc.lock", "mappings.enc.unreadable-20250101T000000Z-a1b2c3",
          "usage.jsonl", "dev-trace.jsonl", "audit.db", "oskra-desktop.log"})
        EXPECT_FALSE(exists(f)) << f;
    EXPECT_TRUE(exists("models/x"));
    EXPECT_TRUE(exists("tesseract/worker.min.js"));
    EXPECT_TRUE(exists("unmask/keep"));
    loop.join();  // the supervisor ends instead of starting the service again
    EXPECT_EQ(starts(), 1u) << "no restart after a factory reset";
    // The settings file, and with it developer mode, is gone, so a second reset is refused.
    EXPECT_EQ(run("factory_reset", {{"includeModels", true}}), fail("factory reset requires developer mode"));
}

TEST_F(Lifecycle, RelaunchStopsTheServiceBeforeTheNewProcessStarts) {
    start("ready");
    bool service_gone_at_relaunch = false;
    // Records, at the moment of relaunch, whether the service was already detached and its pid
    // cleared.
    app.on_relaunch = [&] { service_gone_at_relaunch = !sidecar->service.attached() && sidecar->pid.load() == 0; };
    EXPECT_TRUE(run("relaunch_after_update"));
    EXPECT_TRUE(service_gone_at_relaunch);
}

// A stop that waited out its grace time would hold this test for an hour.
TEST_F(Lifecycle, AServiceThatObeysTermIsNotWaitedOut) {
    start("ready");
    // The service exits on SIGTERM, so the call returns without waiting out the hour.
    stop_service_now(*sidecar, std::chrono::hours(1));
    EXPECT_FALSE(sidecar->service.attached());
    EXPECT_EQ(sidecar->pid.load(), 0u);
    loop.join();
    EXPECT_EQ(starts(), 1u);
}

TEST_F(Lifecycle, RelaunchKillsAServiceThatIgnoresTerm) {
    // ignore-term makes the service survive SIGTERM, so relaunch has to end it by force first.
    start("ignore-term");
    bool service_gone_at_relaunch = false;
    app.on_relaunch = [&] { service_gone_at_relaunch = !sidecar->service.attached() && sidecar->pid.load() == 0; };
    EXPECT_TRUE(run("relaunch_after_update"));
    EXPECT_TRUE(service_gone_at_relaunch);
}

}  // namespace
}  // namespace oskra

namespace oskra {
namespace {

TEST(PersistCommand, KeychainFailureKeepsEverythingButTheSetting) {
    test::ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    TempDir dir;
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->set_dir(dir.str());
    sidecar->set_env({{"OSKRA_TIER", "regex"}});
    Registry registry;
    register_service_commands(registry);
    // No app is passed; the command runs with a null app pointer.
    CommandContext ctx{sidecar, nullptr};
    Result<json> result = registry.find("set_persist")->handler(ctx, Args(json{{"enabled", true}}));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("keychain unavailable: ")) << result.error();
    // The setting is written and stays written after the keychain step fails. The live pair, the
    // environment list and the log are left as they were.
    EXPECT_EQ(json::parse(slurp(dir / "oskra-settings.json"))["persistMappings"], true);
    EXPECT_EQ(sidecar->persist(), std::nullopt);
    EXPECT_EQ(sidecar->env(), (EnvList{{"OSKRA_TIER", "regex"}})) << "not recomposed";
    EXPECT_EQ(slurp(dir / "oskra-desktop.log").find("persistence set"), std::string::npos);
}

}  // namespace
}  // namespace oskra
