// Supervision against a stand-in service script: readiness, restarts, the stop sequence, and the
// guarantees that signals and readiness lines stay with the process they belong to.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "core/commands/registry.hpp"
#include "core/service/child_process.hpp"
#include "core/service/restart.hpp"
#include "core/service/shutdown.hpp"
#include "core/service/supervisor.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::slurp;
using test::TempDir;

const std::string kFakeService = std::string(OSKRA_TEST_DIR) + "/fixtures/fake-service.sh";

// The supervisor's pauses, shortened so that the tests do not wait out real seconds. Far enough
// apart that a restart cannot be mistaken for a retry; the program's own are checked below.
constexpr auto kRestart = 200ms;
constexpr auto kRetry = 1500ms;
// What a busy machine may add to a pause before the next process exists.
constexpr double kSlack = 1.0;

ServiceCommand fake_service(const std::string& dir) {
    return {.node = "sh", .server_js = kFakeService, .data_dir = dir, .restart_pause = kRestart, .retry_pause = kRetry};
}

ServiceCommand missing_node(const std::string& dir, std::chrono::milliseconds retry = kRetry) {
    return {.node = "/nonexistent/node",
            .server_js = "server.js",
            .data_dir = dir,
            .restart_pause = kRestart,
            .retry_pause = retry};
}

double seconds(std::chrono::milliseconds d) { return std::chrono::duration<double>(d).count(); }

// How long to wait for something the supervisor will do; not what a test measures. A machine busy
// with parallel builds can take seconds to start a shell, so the limit is generous.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 20000ms) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return pred();
}

bool process_exists(int pid) { return ::kill(pid, 0) == 0; }

// The clock of /proc/uptime and of a process's start time in /proc.
double boot_seconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One supervised fake service in its own data directory; the test port is never bound by the
// fake, so tests cannot collide on it.
class Supervised {
public:
    explicit Supervised(const std::string& modes, EnvList extra = {}) {
        sidecar = std::make_shared<Sidecar>("bridge-tok", "agent-tok", 40000 + (::getpid() % 20000));
        sidecar->set_dir(dir.str());
        extra.emplace_back("FAKE_OUT", dir.str());
        extra.emplace_back("FAKE_MODES", modes);
        extra.emplace_back("OSKRA_TIER", "lite");
        sidecar->set_env(extra);
        loop = std::thread(supervise, sidecar, fake_service(dir.str()));
    }
    ~Supervised() {
        sidecar->stopping.store(true);
        sidecar->service.signal(SIGKILL);
        if (loop.joinable()) loop.join();
    }
    std::vector<std::pair<int, long long>> starts() const {
        std::vector<std::pair<int, long long>> out;
        std::istringstream in(slurp(dir / "starts"));
        int pid;
        long long ns;
        while (in >> pid >> ns) out.emplace_back(pid, ns);
        return out;
    }
    std::vector<long long> exits() const {
        std::vector<long long> out;
        std::istringstream in(slurp(dir / "exits"));
        for (long long ns; in >> ns;) out.push_back(ns);
        return out;
    }
    // On the boot clock, in seconds: when the supervisor created each process, and each crash's exit.
    std::vector<double> forks() const {
        std::vector<double> out;
        std::istringstream in(slurp(dir / "forks"));
        const double ticks_per_second = static_cast<double>(::sysconf(_SC_CLK_TCK));
        for (long long ticks; in >> ticks;) out.push_back(static_cast<double>(ticks) / ticks_per_second);
        return out;
    }
    std::vector<double> exits_boot() const {
        std::vector<double> out;
        std::istringstream in(slurp(dir / "exits-boot"));
        for (double seconds; in >> seconds;) out.push_back(seconds);
        return out;
    }
    std::string log() const { return slurp(dir / "oskra-desktop.log"); }

    TempDir dir;
    std::shared_ptr<Sidecar> sidecar;
    std::thread loop;
};

TEST(ServiceSupervisor, ThePausesAreOneSecondAfterAnExitAndTwoAfterAFailedStart) {
    const ServiceCommand command{.node = "node", .server_js = "server.js", .data_dir = "/data"};
    EXPECT_EQ(command.restart_pause, 1s);
    EXPECT_EQ(command.retry_pause, 2s);
}

TEST(ServiceSupervisor, ReadinessLineMakesReadyAndExitRestartsAfterThePause) {
    Supervised s("ready,never");
    ASSERT_TRUE(eventually([&] { return s.sidecar->service_token() == "tok-1"; }));
    const int first = static_cast<int>(s.sidecar->pid.load());
    EXPECT_GT(first, 0);
    EXPECT_EQ(s.starts().at(0).first, first);

    // The pause runs from the exit to the next start: the next process starts at least the pause
    // after the restart was asked for, and the supervisor creates it not much later than the pause
    // after the exit was seen.
    const auto wall_ns = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const long long asked = wall_ns();
    restart_service(*s.sidecar);
    ASSERT_TRUE(eventually([&] { return s.sidecar->pid.load() == 0; }, 1000ms));
    const double gone = boot_seconds();
    EXPECT_EQ(s.sidecar->service_token(), std::nullopt) << "the token goes with the process";
    ASSERT_TRUE(eventually([&] { return s.starts().size() == 2 && s.forks().size() == 2; }));
    const auto starts = s.starts();
    EXPECT_GT((starts[1].second - asked) / 1e9, seconds(kRestart));
    EXPECT_LT(s.forks()[1] - gone, seconds(kRestart) + kSlack);
    EXPECT_TRUE(eventually([&] { return s.sidecar->pid.load() == static_cast<std::uint32_t>(starts[1].first); }));
    EXPECT_EQ(s.sidecar->service_token(), std::nullopt) << "the second start never announced itself";

    const std::string log = s.log();
    EXPECT_NE(log.find("[oskra-desktop] spawning sidecar (tier=lite, port="), std::string::npos);
    EXPECT_NE(log.find("[oskra-desktop] sidecar ready on 127.0.0.1:"), std::string::npos);
    EXPECT_NE(log.find("[oskra-desktop] sidecar exited; restarting in 1s"), std::string::npos);
    EXPECT_EQ(log.find("some banner"), std::string::npos) << "other stdout lines are dropped";
}

TEST(ServiceSupervisor, ChildGetsAnExplicitEnvironment) {
    test::ScopedEnv own("OSKRA_HOST_TEST_OWN", "kept");
    Supervised s("ready", {{"OSKRA_COUNTRIES", "es,gb"}});
    ASSERT_TRUE(eventually([&] { return s.sidecar->service_token().has_value(); }));
    const std::string env = slurp(s.dir / "env.1");
    for (const std::string& row :
         std::vector<std::string>{"OSKRA_HOST_TEST_OWN=kept", "OSKRA_TOKEN=bridge-tok", "OSKRA_AGENT_TOKEN=agent-tok",
                                  "NODE_ENV=production", "OSKRA_PERSON_PSEUDO=1", "OSKRA_COUNTRIES=es,gb",
                                  "OSKRA_TIER=lite", "OSKRA_PARENT_PID=" + std::to_string(::getpid())})
        EXPECT_NE(env.find(row + "\n"), std::string::npos) << row;
    EXPECT_EQ(std::getenv("OSKRA_TOKEN"), nullptr) << "the application's own environment is untouched";
}

TEST(ServiceSupervisor, CrashingServiceIsRestartedAfterEachPauseWithTheCurrentEnvironment) {
    Supervised s("crash");
    ASSERT_TRUE(eventually([&] { return s.starts().size() >= 2; }));
    s.sidecar->set_env({{"FAKE_OUT", s.dir.str()}, {"FAKE_MODES", "crash"}, {"OSKRA_TIER", "full"}});
    ASSERT_TRUE(eventually([&] { return s.starts().size() >= 4 && s.forks().size() >= 4; }));
    const auto starts = s.starts();
    const auto exits = s.exits();
    const auto forks = s.forks();
    const auto exits_boot = s.exits_boot();
    // From each exit to the next start: the pause after an exit, not the longer one after a failed
    // start. The next process runs no sooner than the pause after the exit, and the supervisor
    // creates it well before the retry pause would have ended.
    for (std::size_t i = 1; i < starts.size() && i <= exits.size(); ++i)
        EXPECT_GT((starts[i].second - exits[i - 1]) / 1e9, seconds(kRestart));
    for (std::size_t i = 1; i < forks.size() && i <= exits_boot.size(); ++i)
        EXPECT_LT(forks[i] - exits_boot[i - 1], seconds(kRetry));
    EXPECT_NE(slurp(s.dir / "env.4").find("OSKRA_TIER=full\n"), std::string::npos);
}

TEST(ServiceSupervisor, StaleReadinessLineNeverMarksTheNextProcessReady) {
    Supervised s("flood-exit,never");
    ASSERT_TRUE(eventually([&] { return s.starts().size() == 2; }));
    // The first process's readiness line is read only after its exit; it must not count for the
    // second process, which never announces itself.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(s.sidecar->service_token(), std::nullopt);
        std::this_thread::sleep_for(20ms);
    }
}

TEST(ServiceSupervisor, StandardErrorReachesTheLogAsText) {
    Supervised s("noisy");
    ASSERT_TRUE(eventually([&] { return s.log().find("last line") != std::string::npos; }));
    // The two pipes are read by two threads: the readiness line may come through a little later.
    EXPECT_TRUE(eventually([&] { return s.sidecar->service_token() == "tok-1"; }))
        << "a non-text stdout line does not stop the reader";
    const std::string log = s.log();
    EXPECT_NE(log.find("first line\n"), std::string::npos);
    EXPECT_NE(log.find("bad \xEF\xBF\xBD byte\n"), std::string::npos);
    EXPECT_EQ(log.find("odd"), std::string::npos);
}

TEST(ServiceSupervisor, MissingNodeIsRetriedAfterTheRetryPause) {
    TempDir dir;
    auto sidecar = std::make_shared<Sidecar>("b", "a", 1);
    sidecar->set_dir(dir.str());
    const std::string failure =
        "[oskra-desktop] spawn failed (/nonexistent/node): No such file or directory (os error 2)\n";
    const auto failures = [&] {
        const std::string log = slurp(dir / "oskra-desktop.log");
        std::size_t n = 0;
        for (std::size_t at = log.find(failure); at != std::string::npos; at = log.find(failure, at + 1)) ++n;
        return n;
    };
    const auto retry = 300ms;
    const auto started = Clock::now();
    std::thread loop(supervise, sidecar, missing_node(dir.str(), retry));
    const bool first = eventually([&] { return failures() == 1; }, 5000ms);
    const auto first_seen = Clock::now();
    const bool second = eventually([&] { return failures() == 2; }, 5000ms);
    const auto second_seen = Clock::now();
    sidecar->stopping.store(true);
    loop.join();
    ASSERT_TRUE(first && second);
    // The second failure comes a pause after the first, which comes after the start: a busy
    // machine may see either late, so the start bounds the pause from below and the first
    // failure seen bounds it from above.
    EXPECT_GE(second_seen - started, retry);
    EXPECT_LT(second_seen - first_seen,
              retry + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(kSlack)));
    EXPECT_EQ(sidecar->pid.load(), 0u);
}

TEST(ServiceSupervisor, StartThatKeepsFailingIsReportedUntilTheServiceIsReady) {
    // Side by side: a service that dies before it is ready, one that is only ever stopped by this
    // program before it is ready, and a node command that cannot be started.
    Supervised dying("fail,fail,fail,ready");
    Supervised restarted("never");
    // Stopped and joined however the test ends, an assertion that returns early included.
    struct Loop {
        TempDir dir;
        std::shared_ptr<Sidecar> sidecar = std::make_shared<Sidecar>("b", "a", 1);
        std::thread thread;
        void stop() {
            sidecar->stopping.store(true);
            if (thread.joinable()) thread.join();
        }
        ~Loop() { stop(); }
    } missing;
    missing.sidecar->set_dir(missing.dir.str());
    missing.thread = std::thread(supervise, missing.sidecar, missing_node(missing.dir.str(), kRestart));

    // Three starts with a pause between them: on a loaded machine that takes a while.
    const std::string died = "The masking service stops before it is ready (exit status 1); the log says why";
    ASSERT_TRUE(eventually([&] { return dying.sidecar->start_failure() == died; }, 15000ms));
    EXPECT_EQ(dying.starts().size(), 3u) << "two failed starts are not reported yet";
    ASSERT_TRUE(eventually([&] { return dying.sidecar->service_token() == "tok-4"; }, 10000ms));
    EXPECT_EQ(dying.sidecar->start_failure(), std::nullopt) << "a ready service has no start failure";
    const std::string log = dying.log();
    EXPECT_NE(log.find("[oskra-desktop] sidecar keeps failing to start: " + died + "\n"), std::string::npos);
    EXPECT_NE(log.find("cannot listen\n"), std::string::npos) << "the service's own words are in the log";

    for (std::size_t n = 2; n <= 4; ++n) {
        restart_service(*restarted.sidecar);
        ASSERT_TRUE(eventually([&] { return restarted.starts().size() == n; }, 10000ms));
    }
    EXPECT_EQ(restarted.sidecar->start_failure(), std::nullopt);

    EXPECT_TRUE(eventually([&] { return missing.sidecar->start_failure().has_value(); }, 10000ms));
    missing.stop();
    EXPECT_EQ(missing.sidecar->start_failure(),
              "The masking service cannot be started: No such file or directory (os error 2)");
}

TEST(ServiceShutdown, TermThenKillAfterPointEightSeconds) {
    Supervised s("ignore-term");
    ASSERT_TRUE(eventually([&] { return s.sidecar->service_token().has_value(); }));
    const int pid = static_cast<int>(s.sidecar->pid.load());
    const auto begin = Clock::now();
    std::thread stop([&] { shutdown(*s.sidecar); });
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(process_exists(pid)) << "SIGTERM is ignored; only SIGKILL ends it";
    stop.join();
    EXPECT_GE(Clock::now() - begin, 800ms);
    s.loop.join();  // stopping is set: the loop ends without a restart
    EXPECT_FALSE(process_exists(pid));
    EXPECT_EQ(s.starts().size(), 1u);
    EXPECT_EQ(s.log().find("restarting"), std::string::npos);
}

TEST(ServiceShutdown, WithoutServiceOnlyWaits) {
    Sidecar sidecar("b", "a", 1);
    const auto begin = Clock::now();
    shutdown(sidecar);
    EXPECT_GE(Clock::now() - begin, 800ms);
    EXPECT_TRUE(sidecar.stopping.load());
}

TEST(ServiceHandleTest, SignalsReachOnlyTheAttachedUnreapedChild) {
    const char* const env[] = {nullptr};
    auto child = spawn_child("sleep", {"600"}, compose_environ(env, {{"PATH", "/usr/bin:/bin"}}));
    ASSERT_TRUE(child) << child.error();
    ::close(child->stdout_fd);
    ::close(child->stderr_fd);
    ServiceHandle handle;
    const auto generation = handle.attach(child->pid, child->pidfd);
    EXPECT_TRUE(handle.signal(SIGTERM));
    int status = 0;
    ASSERT_EQ(::waitpid(child->pid, &status, 0), child->pid);  // reaped: the id is free for reuse now
    EXPECT_FALSE(handle.signal(SIGTERM)) << "the pidfd names the old process, never a new one";
    EXPECT_TRUE(handle.detach(generation).empty());
    EXPECT_FALSE(handle.signal(SIGTERM));

    bool ran = false;
    EXPECT_FALSE(handle.while_current(generation, [&] { ran = true; }));
    const auto next = handle.attach(0, -1);
    EXPECT_FALSE(handle.while_current(generation, [&] { ran = true; }));
    EXPECT_TRUE(handle.while_current(next, [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(ServiceHandleTest, RestartAskedWhileAChildStartsReachesThatChild) {
    const char* const env[] = {nullptr};
    auto start = [&] {
        auto child = spawn_child("sleep", {"600"}, compose_environ(env, {{"PATH", "/usr/bin:/bin"}}));
        EXPECT_TRUE(child) << child.error();
        ::close(child->stdout_fd);
        ::close(child->stderr_fd);
        return *child;
    };
    ServiceHandle handle;

    // Between reading the environment and attaching, the child runs with what was read; a restart
    // asked in that window must still reach it, and its wipe must still follow its exit.
    handle.begin_start();
    EXPECT_FALSE(handle.request_restart("/data/mappings.enc"));
    const SpawnedChild first = start();
    const auto generation = handle.attach(first.pid, first.pidfd);
    int status = 0;
    ASSERT_EQ(::waitpid(first.pid, &status, 0), first.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(handle.detach(generation), std::vector<std::string>{"/data/mappings.enc"});

    // With no start under way the next start reads the new environment itself: nothing is kept.
    EXPECT_FALSE(handle.request_restart(std::nullopt));
    handle.begin_start();
    const SpawnedChild second = start();
    const auto next = handle.attach(second.pid, second.pidfd);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(::waitpid(second.pid, &status, WNOHANG), 0) << "an earlier request must not end a fresh start";
    EXPECT_TRUE(handle.request_restart(std::nullopt));
    ASSERT_EQ(::waitpid(second.pid, &status, 0), second.pid);
    EXPECT_TRUE(handle.detach(next).empty());
}

}  // namespace
}  // namespace oskra
