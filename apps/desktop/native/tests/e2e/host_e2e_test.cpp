// The service host against the real masking service: the command table and dispatcher exactly
// as the program wires them, the supervisor running `node dist/server.js`, no display.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include <unistd.h>

#include "core/commands/dispatch.hpp"
#include "core/service/environment.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "e2e/e2e_support.hpp"
#include "unit/test_support.hpp"

namespace oskra {
namespace {

using namespace std::chrono_literals;
using e2e::free_port;
using nlohmann::json;

// What `unmask` answers for a text restored in full, with the number of values put back.
json restored(const std::string& text, int values) {
    return json{{"text", text}, {"unrestored", 0}, {"restored", values}};
}

const std::string kServerJs = std::string(OSKRA_REPO_ROOT) + "/packages/server/dist/server.js";

class RealService : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kServerJs)) GTEST_SKIP() << "build the service first: " << kServerJs;
        sidecar = std::make_shared<Sidecar>("bridge-e2e-token-0123456789abcdef", "agent-e2e-token-0123456789abcdef",
                                            free_port());
        sidecar->set_dir(data.str());
        sidecar->set_lite(data.str() + "/no-lite-model");
        if (persisted)
            sidecar->set_persist(PersistPair{data.str() + "/mappings.enc", "e2e-mapping-store-key-0123456789abcdef=="});
        recompose_env(*sidecar);
        loop = std::thread(supervise, sidecar, ServiceCommand{"node", kServerJs, data.str()});
        Registry registry;
        register_all_commands(registry);
        dispatcher = std::make_unique<Dispatcher>(std::move(registry), sidecar, &app, 4);
    }
    void TearDown() override {
        if (!loop.joinable()) return;
        const int pid = static_cast<int>(sidecar->pid.load());
        shutdown(*sidecar);
        loop.join();
        if (pid > 0) {
            EXPECT_NE(::kill(pid, 0), 0) << "the service outlived the stop sequence";
        }
        dispatcher.reset();
    }

    [[nodiscard]] Result<json> call(const std::string& name, json args = json::object()) {
        auto promise = std::make_shared<std::promise<Result<json>>>();
        auto answer = promise->get_future();
        EXPECT_TRUE(
            dispatcher->invoke(name, std::move(args), [promise](Result<json> r) { promise->set_value(std::move(r)); }));
        return answer.get();
    }
    // Polls status as the main window does, until the service is (or is no longer) ready.
    bool wait_ready(std::uint32_t not_pid = 0, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            // The process first, then its readiness: a status begun before an exit may still say ready.
            const std::uint32_t pid = sidecar->pid.load();
            if (pid != 0 && pid != not_pid) {
                Result<json> status = call("status");
                if (status && (*status)["ready"] == true && sidecar->pid.load() == pid) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Set to false by a test that starts with mappings kept in memory only.
    bool persisted = true;
    test::TempDir data;
    test::FakeApp app;
    std::shared_ptr<Sidecar> sidecar;
    std::unique_ptr<Dispatcher> dispatcher;
    std::thread loop;
};

TEST_F(RealService, MaskUnmaskAcrossRestartsForgetAndStop) {
    ASSERT_TRUE(wait_ready());
    Result<json> status = call("status");
    EXPECT_EQ((*status)["tier"], "regex");

    const std::string original = "Write to ana.perez@example.com, NIF 12345678Z.";
    Result<json> masked = call("mask", {{"text", original}, {"policy", {{"default", "REDACT"}}}});
    ASSERT_TRUE(masked) << masked.error();
    const std::string masked_text = (*masked)["text"];
    const std::string mapping = (*masked)["mappingId"];
    EXPECT_EQ(masked_text.find("ana.perez@example.com"), std::string::npos);
    EXPECT_NE(masked_text.find("\xE2\x9F\xA6"), std::string::npos);
    EXPECT_EQ(call("unmask", {{"text", masked_text}, {"mappingId", mapping}}), restored(original, 2));

    Result<json> self_test = call("self_test");
    ASSERT_TRUE(self_test) << self_test.error();
    EXPECT_EQ((*self_test)["ok"], true);

    // A new setting reaches a new process; the persisted mapping survives the restart.
    const std::uint32_t first = sidecar->pid.load();
    EXPECT_EQ(call("set_countries", {{"countries", {"es"}}}), json(nullptr));
    ASSERT_TRUE(wait_ready(first));
    EXPECT_EQ(call("unmask", {{"text", masked_text}, {"mappingId", mapping}}), restored(original, 2));

    // Forgetting drops the mapping on disk and in the service.
    const std::uint32_t second = sidecar->pid.load();
    EXPECT_EQ(call("forget_mappings"), json(nullptr));
    ASSERT_TRUE(wait_ready(second));
    Result<json> after = call("unmask", {{"text", masked_text}, {"mappingId", mapping}});
    EXPECT_NE(after, Result<json>(restored(original, 2)));

    // The next mapping takes new token numbers: the forgotten text, restored with it, takes none
    // of its values and says it restored nothing.
    Result<json> next =
        call("mask", {{"text", "Write to luis.gil@example.com, NIF 87654321X."}, {"policy", {{"default", "REDACT"}}}});
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(call("unmask", {{"text", masked_text}, {"mappingId", (*next)["mappingId"]}}),
              Result<json>(json{{"text", masked_text}, {"unrestored", 2}, {"restored", 0}}));

    const std::string log = test::slurp(data / "oskra-desktop.log");
    EXPECT_NE(log.find("[oskra-desktop] spawning sidecar (tier=regex, port=" + std::to_string(sidecar->port) + ")"),
              std::string::npos);
    EXPECT_EQ(log.find("ana.perez"), std::string::npos) << "no text in the log";
    EXPECT_EQ(log.find("12345678Z"), std::string::npos);
}

// Forget pressed twice, the second time while the first restart is under way: each new process
// starts only once the one before has let the port go.
TEST_F(RealService, ForgetTwiceRestartsWithoutMeetingTheOldPort) {
    for (auto gap : {0ms, 300ms, 1100ms, 1300ms}) {
        ASSERT_TRUE(wait_ready());
        const std::uint32_t before = sidecar->pid.load();
        EXPECT_EQ(call("forget_mappings"), json(nullptr));
        std::this_thread::sleep_for(gap);
        EXPECT_EQ(call("forget_mappings"), json(nullptr));
        ASSERT_TRUE(wait_ready(before)) << gap.count();
    }
    std::this_thread::sleep_for(1500ms);
    const std::string log = test::slurp(data / "oskra-desktop.log");
    EXPECT_EQ(log.find("cannot listen"), std::string::npos) << log;
}

// Mappings in memory only: a setting that restarts the service keeps the session's mapping, handed
// to the next process encrypted; turning persistence off means it to go.
class MemoryOnlyService : public RealService {
protected:
    MemoryOnlyService() { persisted = false; }

    std::vector<std::string> handover_files() {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            if (entry.path().filename().string().starts_with("session-handover-"))
                found.push_back(entry.path().filename().string());
        return found;
    }
};

TEST_F(MemoryOnlyService, SettingsThatRestartKeepTheSessionMapping) {
    ASSERT_TRUE(wait_ready());
    const std::string original = "Write to ana.perez@example.com, NIF 12345678Z.";
    Result<json> masked = call("mask", {{"text", original}});
    ASSERT_TRUE(masked) << masked.error();
    const std::string masked_text = (*masked)["text"];
    const std::string mapping = (*masked)["mappingId"];

    const std::vector<std::pair<std::string, json>> changes{
        {"set_countries", {{"countries", {"es"}}}},
        {"set_intensity", {{"level", "standard"}}},
        {"set_persist", {{"enabled", true}}},    // the mapping goes into the new store
        {"set_intensity", {{"level", "high"}}},  // which carries it from then on
    };
    for (const auto& [command, args] : changes) {
        const std::uint32_t before = sidecar->pid.load();
        ASSERT_EQ(call(command, args), json(nullptr)) << command;
        ASSERT_TRUE(wait_ready(before)) << command;
        EXPECT_EQ(call("unmask", {{"text", masked_text}, {"mappingId", mapping}}), restored(original, 2)) << command;
        EXPECT_EQ(handover_files(), std::vector<std::string>{}) << command;
    }
    // The mapping goes on where it stood: the same values keep their tokens.
    Result<json> again = call("mask", {{"text", original}, {"mappingId", mapping}});
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ((*again)["text"], masked_text);

    // Two changes in quick succession: the second finds no service running, or one starting with
    // the hand-over of the first.
    std::uint32_t before = sidecar->pid.load();
    EXPECT_EQ(call("set_persist", {{"enabled", false}}), json(nullptr));
    ASSERT_TRUE(wait_ready(before));
    masked = call("mask", {{"text", original}});
    ASSERT_TRUE(masked) << masked.error();
    const std::string second_text = (*masked)["text"];
    const std::string second = (*masked)["mappingId"];
    for (auto gap : {0ms, 1100ms}) {
        before = sidecar->pid.load();
        EXPECT_EQ(call("set_countries", {{"countries", {"fr"}}}), json(nullptr));
        std::this_thread::sleep_for(gap);
        EXPECT_EQ(call("set_intensity", {{"level", "maximum"}}), json(nullptr));
        ASSERT_TRUE(wait_ready(before)) << gap.count();
        // The process started for the first change may still be replaced by the second.
        std::this_thread::sleep_for(1500ms);
        ASSERT_TRUE(wait_ready());
        EXPECT_EQ(call("unmask", {{"text", second_text}, {"mappingId", second}}), restored(original, 2)) << gap.count();
    }

    // Turning persistence off means the mappings to go, in memory as on disk.
    before = sidecar->pid.load();
    EXPECT_EQ(call("set_persist", {{"enabled", false}}), json(nullptr));
    ASSERT_TRUE(wait_ready(before));
    Result<json> gone = call("unmask", {{"text", second_text}, {"mappingId", second}});
    ASSERT_FALSE(gone);
    EXPECT_NE(gone.error().find("unknown mapping id"), std::string::npos) << gone.error();
    EXPECT_EQ(handover_files(), std::vector<std::string>{});

    const std::string log = test::slurp(data / "oskra-desktop.log");
    EXPECT_NE(log.find("mappings handed over to the restarted service"), std::string::npos) << log;
    EXPECT_EQ(log.find("ana.perez"), std::string::npos) << "no text in the log";
}

TEST_F(RealService, NotReadyWhileTheServiceIsDown) {
    ASSERT_TRUE(wait_ready());
    const std::uint32_t first = sidecar->pid.load();
    ::kill(static_cast<int>(first), SIGKILL);  // a crash, not a request
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (sidecar->pid.load() == first && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(call("mask", {{"text", "x"}}), Result<json>(fail("sidecar not ready")));
    EXPECT_EQ((*call("status"))["ready"], false);
    ASSERT_TRUE(wait_ready(first));
    EXPECT_TRUE(call("mask", {{"text", "x"}}));
}

}  // namespace
}  // namespace oskra
