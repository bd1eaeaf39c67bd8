/*
 * Tests the command table, argument checking, and the dispatcher that runs handlers either inline
 * or on a worker pool that grows and shrinks. sample_table builds a registry whose handlers echo
 * the taken arguments back, so a reply can be compared directly with what take_args accepted. Each
 * Dispatcher takes its registry by value, and invoke either returns false for an unknown name or
 * passes a Result to the callback. The callback runs before invoke returns for Runs::Sync commands
 * and on another thread for Runs::Async ones. SilentService keeps connections open without
 * answering, to show that a stalled service call does not block other commands.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/commands/dispatch.hpp"
#include "fake_loopback_service.hpp"
#include "test_support.hpp"

namespace oskra {
// Fills a registry with the service-backed commands; only the hung-service test uses it, to get
// the real mask and set_intensity entries.
void register_service_commands(Registry& registry);

namespace {

// Every handler built from this returns the taken arguments unchanged through Args::raw, so a
// reply shows exactly which keys survived checking and with what values.
Handler echo() {
    return [](CommandContext&, const Args& a) -> Result<json> { return a.raw(); };
}

// A small table with the argument shapes the program uses, independent of what is registered.
Registry sample_table() {
    Registry r;
    // Both keys are required here: unmask refuses a missing or null mappingId, unlike mask below.
    r.add({"unmask", Runs::Async, {{"text", ArgType::Text}, {"mappingId", ArgType::Text}}, echo()});
    // On mask, mappingId is optional, so null or absent drops the key; policy is Any, so any JSON
    // shape passes through untouched.
    r.add({"mask",
           Runs::Async,
           {{"text", ArgType::Text},
            {"mappingId", ArgType::Text, Presence::Optional},
            {"policy", ArgType::Any, Presence::Optional}},
           echo()});
    r.add({"set_dev_mode", Runs::Sync, {{"enabled", ArgType::Boolean}}, echo()});
    // An optional integer: null and a missing key both yield an empty argument object.
    r.add({"audit_run", Runs::Async, {{"id", ArgType::Integer, Presence::Optional}}, echo()});
    r.add({"audit_start", Runs::Async, {{"request", ArgType::Any}}, echo()});
    // TextList needs an array whose every element is a string; an empty array is accepted.
    r.add({"set_countries", Runs::Async, {{"countries", ArgType::TextList}}, echo()});
    return r;
}

// One row of the take_args table: the command name, its argument object as JSON text, and the
// expected outcome.
struct ArgCase {
    const char* command;
    const char* args;
    const char* expect;  // the refusal text, or the taken arguments as JSON when it starts with '{'
};

// The first character of expect picks the branch: '{' means success, and the taken object must
// equal it; anything else is the exact refusal text. Unknown keys such as "extra" are dropped, not
// refused. For example, audit_run with id 9223372036854775807 (the i64 maximum) passes, while
// 9223372036854775808, one past it, is refused as an invalid value rather than an invalid type.
TEST(TakeArgs, AcceptsAndRefusesExactly) {
    const ArgCase cases[] = {
        {"unmask", R"({"text":"a"})",
         "invalid args `mappingId` for command `unmask`: command unmask missing required key mappingId"},
        {"unmask", R"({"text":"a","mappingId":null})",
         "invalid args `mappingId` for command `unmask`: invalid type: null, expected a string"},
        {"unmask", R"({"text":5,"mappingId":"m"})",
         "invalid args `text` for command `unmask`: invalid type: integer `5`, expected a string"},
        {"unmask", R"({"mappingId":"m","text":"a","extra":1})", R"({"mappingId":"m","text":"a"})"},
        {"mask", R"({"text":"a","mappingId":null})", R"({"text":"a"})"},
        {"mask", R"({"text":"a","mappingId":7})",
         "invalid args `mappingId` for command `mask`: invalid type: integer `7`, expected a string"},
        {"mask", R"({"text":"a","policy":{"default":"KEEP"}})", R"({"policy":{"default":"KEEP"},"text":"a"})"},
        {"set_dev_mode", R"({"enabled":"true"})",
         "invalid args `enabled` for command `set_dev_mode`: invalid type: string \"true\", expected a boolean"},
        {"set_dev_mode", R"({"enabled":1})",
         "invalid args `enabled` for command `set_dev_mode`: invalid type: integer `1`, expected a boolean"},
        {"set_dev_mode", R"({"enabled":false})", R"({"enabled":false})"},
        {"audit_run", R"({"id":7.5})",
         "invalid args `id` for command `audit_run`: invalid type: floating point `7.5`, expected i64"},
        {"audit_run", R"({"id":null})", "{}"},
        {"audit_run", "{}", "{}"},
        {"audit_run", R"({"id":-3})", R"({"id":-3})"},
        {"audit_run", R"({"id":9223372036854775807})", R"({"id":9223372036854775807})"},
        {"audit_run", R"({"id":9223372036854775808})",
         "invalid args `id` for command `audit_run`: invalid value: integer `9223372036854775808`, expected i64"},
        {"audit_run", R"({"id":"4"})",
         "invalid args `id` for command `audit_run`: invalid type: string \"4\", expected i64"},
        {"audit_start", R"({"request":null})", R"({"request":null})"},
        {"audit_start", "{}",
         "invalid args `request` for command `audit_start`: command audit_start missing required key request"},
        {"set_countries", R"({"countries":["es",3]})",
         "invalid args `countries` for command `set_countries`: invalid type: integer `3`, expected a string"},
        {"set_countries", R"({"countries":"es"})",
         "invalid args `countries` for command `set_countries`: invalid type: string \"es\", expected a sequence"},
        {"set_countries", R"({"countries":{}})",
         "invalid args `countries` for command `set_countries`: invalid type: map, expected a sequence"},
        {"set_countries", R"({"countries":[]})", R"({"countries":[]})"},
    };
    const Registry table = sample_table();
    for (const auto& c : cases) {
        // All rows share one loop, so each failure is labelled with its command and argument text.
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        const Command* command = table.find(c.command);
        ASSERT_NE(command, nullptr);
        auto taken = take_args(*command, json::parse(c.args));
        if (c.expect[0] == '{') {
            ASSERT_TRUE(taken.has_value()) << taken.error();
            EXPECT_EQ(taken->raw(), json::parse(c.expect));
        } else {
            ASSERT_FALSE(taken.has_value());
            EXPECT_EQ(taken.error(), c.expect);
        }
    }
}

// Optional values that were absent read back as nullopt from the opt_ accessors and as JSON null
// from any().
TEST(TakeArgs, ReadsTakenValuesBack) {
    const Registry table = sample_table();
    auto taken = take_args(*table.find("audit_run"), json::parse(R"({"id":42})"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->opt_integer("id"), 42);
    auto mask = take_args(*table.find("mask"), json::parse(R"({"text":"t"})"));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->opt_text("mappingId"), std::nullopt);
    EXPECT_TRUE(mask->any("policy").is_null());
}

// add throws std::logic_error for a name already present, whatever the run mode or argument list
// of the new entry.
TEST(Registry, RefusesADuplicateName) {
    Registry r = sample_table();
    EXPECT_THROW(r.add({"mask", Runs::Sync, {}, echo()}), std::logic_error);
}

// Names are matched exactly, so case, trailing spaces and prefixes all miss. On a miss, invoke
// returns false without calling the callback, leaving the reply to the caller;
// unknown_command_text supplies its wording.
TEST(Dispatcher, UnknownNamesAreLeftToTheCaller) {
    Dispatcher d(sample_table(), nullptr, nullptr, 2);
    for (const char* name : {"MASK", "mask ", "mask_", "unmas", "", "set_dev_mode2"}) {
        bool replied = false;
        EXPECT_FALSE(d.invoke(name, json::object(), [&](Result<json>) { replied = true; })) << name;
        EXPECT_FALSE(replied);
    }
    EXPECT_EQ(unknown_command_text("MASK"), "Command MASK not found");
}

// The Sync reply is already stored when invoke returns. The Async reply comes from a thread other
// than the test's, which is checked by capturing that thread's id.
TEST(Dispatcher, SyncRepliesInlineAndAsyncFromAWorker) {
    Dispatcher d(sample_table(), nullptr, nullptr, 2);
    std::optional<Result<json>> inline_reply;
    EXPECT_TRUE(d.invoke("set_dev_mode", json{{"enabled", true}}, [&](Result<json> r) { inline_reply = r; }));
    ASSERT_TRUE(inline_reply.has_value());
    EXPECT_EQ(**inline_reply, json({{"enabled", true}}));

    // The promise carries both the result and the replying thread's id out of the worker.
    std::promise<std::pair<Result<json>, std::thread::id>> p;
    EXPECT_TRUE(d.invoke("audit_start", json{{"request", nullptr}}, [&](Result<json> r) {
        p.set_value({std::move(r), std::this_thread::get_id()});
    }));
    auto [result, thread] = p.get_future().get();
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(*result, json({{"request", nullptr}}));
}

// Arguments are checked before the handler is reached: a string where a boolean is required
// produces the argument error, and the run counter stays at zero.
TEST(Dispatcher, ArgumentErrorsNeverRunTheHandler) {
    Registry r;
    // Atomic because the handler could run on a pool thread.
    std::atomic<int> runs{0};
    r.add({"set_dev_mode",
           Runs::Sync,
           {{"enabled", ArgType::Boolean}},
           [&](CommandContext&, const Args&) -> Result<json> {
               ++runs;
               return nullptr;
           }});
    Dispatcher d(std::move(r), nullptr, nullptr, 1);
    std::string error;
    d.invoke("set_dev_mode", json{{"enabled", "true"}}, [&](Result<json> res) { error = res.error(); });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(error,
              "invalid args `enabled` for command `set_dev_mode`: invalid type: string \"true\", expected a boolean");
}

// A std::exception thrown by a handler becomes "command <name> failed: <what()>", while any other
// thrown value, here the int 42, gives the text without the detail. Sync and async paths use the
// same wording.
TEST(Dispatcher, ExceptionsBecomeErrorTextsOnBothPaths) {
    Registry r;
    r.add({"boom", Runs::Sync, {}, [](CommandContext&, const Args&) -> Result<json> {
               throw std::runtime_error("bad");
           }});
    r.add({"aboom", Runs::Async, {}, [](CommandContext&, const Args&) -> Result<json> { throw 42; }});
    Dispatcher d(std::move(r), nullptr, nullptr, 1);
    std::string sync_error;
    d.invoke("boom", json::object(), [&](Result<json> res) { sync_error = res.error(); });
    EXPECT_EQ(sync_error, "command boom failed: bad");
    std::promise<std::string> p;
    d.invoke("aboom", json::object(), [&](Result<json> res) { p.set_value(res.error()); });
    EXPECT_EQ(p.get_future().get(), "command aboom failed");
}

// Eight async tasks block on one gate while the pool may reach 16 threads, so the fast command
// must still get a thread and reply within ten seconds.
TEST(Dispatcher, SlowTasksDoNotStarveOthers) {
    Registry r;
    std::promise<void> release;
    // share() lets every slow handler hold a copy of the same future and wait on it.
    auto gate = release.get_future().share();
    r.add({"slow", Runs::Async, {}, [gate](CommandContext&, const Args&) -> Result<json> {
               gate.wait();
               return nullptr;
           }});
    r.add({"fast", Runs::Async, {}, [](CommandContext&, const Args&) -> Result<json> { return 1; }});
    Dispatcher d(std::move(r), nullptr, nullptr, 16);
    std::atomic<int> slow_done{0};
    for (int i = 0; i < 8; ++i) d.invoke("slow", json::object(), [&](Result<json>) { ++slow_done; });
    std::promise<void> fast;
    d.invoke("fast", json::object(), [&](Result<json>) { fast.set_value(); });
    EXPECT_EQ(fast.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Opening the gate unblocks the eight slow handlers before the dispatcher goes out of scope.
    release.set_value();
}

// A service that takes every connection and never answers, until it is closed.
class SilentService {
public:
    // Listens with a backlog of 256. The accept thread keeps every accepted socket open until
    // accept fails, so clients connect but never get a reply.
    SilentService() {
        m_fd = test::listen_loopback(m_port, 256);
        m_thread = std::thread([this] {
            for (int c; (c = ::accept(m_fd, nullptr, nullptr)) >= 0;) {
                // m_held is guarded by m_mu while the accept thread can still add to it.
                std::lock_guard l(m_mu);
                m_held.push_back(c);
            }
        });
    }
    ~SilentService() { close(); }
    std::uint16_t port() const { return m_port; }
    // Drops every connection: the requests waiting on them fail at once.
    void close() {
        // close runs again from the destructor; m_fd at -1 makes that second call return at once.
        if (m_fd < 0) return;
        ::shutdown(m_fd, SHUT_RDWR);
        // The shutdown makes the blocked accept fail, so the thread leaves its loop; only after
        // that can join return.
        m_thread.join();
        ::close(m_fd);
        m_fd = -1;
        // Closing the held sockets is what ends the client requests still waiting on them.
        for (int c : m_held) ::close(c);
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::mutex m_mu;
    std::vector<int> m_held;
    std::thread m_thread;
};

// Forty mask requests go to a service that accepts but never answers. set_intensity must still
// reply within ten seconds, so the stalled calls cannot occupy every worker. Here the dispatcher
// is built without a thread count.
TEST(Dispatcher, AHungServiceNeverStarvesOtherCommands) {
    SilentService silent;
    test::TempDir data;
    auto sidecar = std::make_shared<Sidecar>("bridge", "agent", silent.port());
    sidecar->set_dir(data.str());
    sidecar->set_service_token("svc-token");
    Registry registry;
    register_service_commands(registry);
    std::atomic<int> failed{0};
    {
        // Scoped so the dispatcher is destroyed, and its stalled requests ended, before failed is
        // checked.
        Dispatcher d(std::move(registry), sidecar, nullptr);
        for (int i = 0; i < 40; ++i)
            d.invoke("mask", json{{"text", "x"}}, [&](Result<json> r) { failed += r.has_value() ? 0 : 1; });
        std::promise<Result<json>> answered;
        d.invoke("set_intensity", json{{"level", "standard"}}, [&](Result<json> r) { answered.set_value(r); });
        auto reply = answered.get_future();
        const auto waited = reply.wait_for(std::chrono::seconds(10));
        silent.close();  // before the pool is joined, whatever happened
        // The assertion comes after close, so even a timeout lets the stalled requests end and the
        // scope exit.
        ASSERT_EQ(waited, std::future_status::ready);
        EXPECT_TRUE(reply.get().has_value());
    }
    EXPECT_EQ(failed, 40);  // every hung request ended once the service went away
}

// The bounds are one and eight threads, as the two expected counts show. Twelve tasks that all
// block make the pool grow to eight while the other four wait; once every task is done, the extra
// threads go away.
TEST(WorkerPool, GrowsWhenAllAreBusyAndShrinksBackWhenQuiet) {
    WorkerPool pool(1, 8, std::chrono::milliseconds(50));
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::atomic<int> done{0};
    for (int i = 0; i < 12; ++i)
        pool.post([&, gate] {
            gate.wait();
            ++done;
        });
    // post grows the pool before any task finishes, so the count is already at its cap right after
    // posting.
    EXPECT_EQ(pool.threads(), 8u);  // capped
    release.set_value();
    while (done < 12) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Shrinking is polled for up to two seconds (200 × 10 ms) instead of being awaited.
    for (int i = 0; i < 200 && pool.threads() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pool.threads(), 1u);
}

}  // namespace
}  // namespace oskra
