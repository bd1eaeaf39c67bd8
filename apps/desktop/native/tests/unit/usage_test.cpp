/*
 * Tests tally_protection, which reduces the text of usage.jsonl to protection statistics relative
 * to a given now. It also tests the usage commands that append rows to that log and to the
 * developer trace. The table feeds log text with a fixed now and compares only the members each
 * case lists. The UsageCommands fixture drives record_event and protection_stats through a
 * dispatcher over a temporary data folder. It checks which fields are stamped over the page's
 * values, when a trace row is written, and what the stats show with no log.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "core/commands/dispatch.hpp"
#include "core/settings/settings.hpp"
#include "core/usage/usage_log.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using test::TempDir;

// Times are in milliseconds; kWeek is 7 × 86,400,000, so kCutoff is the earliest ts that still
// counts toward week.
constexpr std::uint64_t kNow = 1'700'000'000'000, kWeek = 604'800'000, kCutoff = kNow - kWeek;

// Now and the log path are fixed, so each case varies only the text.
json tally(const std::string& text) { return tally_protection(text, kNow, "/d/usage.jsonl"); }

// In "counted ops", texts counts maskText rows (1). files adds one per maskFile row and
// maskFolder's masked (1 + 4 = 5). total sums all counts (2 + 1 + 3 = 6), and byType sums counts
// per type across ops (person 2 + 1 = 3).
TEST(ProtectionStats, Table) {
    const std::string in_week = std::to_string(kCutoff), before = std::to_string(kCutoff - 1);
    // In "week boundary", ts equal to kCutoff counts toward week (2) and kCutoff - 1 does not. The
    // row without ts still adds to total (2 + 5 + 7 = 14) but to neither week nor first and last
    // ts.
    struct Case {
        const char* name;
        std::string log;
        json expect;  // the members to compare
    } cases[] = {
        {"empty", "",
         json{{"texts", 0},
              {"files", 0},
              {"total", 0},
              {"week", 0},
              {"firstTs", nullptr},
              {"lastTs", nullptr},
              {"byType", json::object()}}},
        {"counted ops",
         R"({"op":"maskText","ok":true,"ts":5,"counts":{"person":2}})"
         "\n"
         R"({"op":"maskFile","ok":true,"ts":9,"counts":{"person":1,"email":3}})"
         "\n"
         R"({"op":"maskFolder","ok":true,"masked":4,"ts":7})"
         "\n",
         json{{"texts", 1},
              {"files", 5},
              {"total", 6},
              {"byType", {{"email", 3}, {"person", 3}}},
              {"firstTs", 5},
              {"lastTs", 9},
              {"week", 0}}},
        {"ok must be the literal true",
         R"({"op":"maskText","ok":"true","counts":{"a":1}})"
         "\n"
         R"({"op":"maskText","counts":{"a":1}})"
         "\n"
         R"({"op":"maskText","ok":false,"counts":{"a":1}})",
         json{{"texts", 0}, {"total", 0}}},
        {"other ops are ignored with their counts and ts",
         R"({"op":"unmaskText","ok":true,"ts":1,"counts":{"a":5}})"
         "\n"
         R"({"op":"burnFile","ok":true,"counts":{"a":5}})"
         "\n"
         R"({"op":1,"ok":true,"counts":{"a":5}})",
         json{{"total", 0}, {"firstTs", nullptr}}},
        {"maskFolder without a whole masked still counts ts and counts",
         R"({"op":"maskFolder","ok":true,"ts":3,"counts":{"a":1}})"
         "\n"
         R"({"op":"maskFolder","ok":true,"masked":2.5})"
         "\n"
         R"({"op":"maskFolder","ok":true,"masked":-1})",
         json{{"files", 0}, {"total", 1}, {"firstTs", 3}}},
        {"only whole counts",
         R"({"op":"maskText","ok":true,"counts":{"person":2,"email":-1,"iban":"3","x":1.5,"y":1e2,"z":18446744073709551615}})",
         json{{"byType", {{"person", 2}, {"z", 18446744073709551615ull}}}}},
        {"week boundary",
         R"({"op":"maskText","ok":true,"ts":)" + in_week +
             R"(,"counts":{"a":2}})"
             "\n"
             R"({"op":"maskText","ok":true,"ts":)" +
             before +
             R"(,"counts":{"a":5}})"
             "\n"
             R"({"op":"maskText","ok":true,"counts":{"a":7}})",
         json{{"week", 2}, {"total", 14}, {"firstTs", kCutoff - 1}, {"lastTs", kCutoff}}},
        {"CRLF, junk lines and a last line without a line feed",
         "{\"op\":\"maskText\",\"ok\":true}\r\n\r\nnot json\n\"a text row\"\n[1]\n{\"op\":\"maskText\",\"ok\":true} x\n"
         "{\"op\":\"maskText\",\"ok\":true}",
         json{{"texts", 2}}},
        {"a row that starts with a byte-order mark is not JSON",
         "\xEF\xBB\xBF{\"op\":\"maskText\",\"ok\":true}\n{\"op\":\"maskText\",\"ok\":true}\n", json{{"texts", 1}}},
        {"a bad byte anywhere zeroes everything", "{\"op\":\"maskText\",\"ok\":true,\"counts\":{\"a\":1}}\n\xff\n",
         json{{"texts", 0}, {"total", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only rows that parse as a single JSON object with ok exactly true and a known op count.
        // One invalid UTF-8 byte anywhere makes the whole log count as nothing.
        const json got = tally(c.log);
        // Members not listed in a case are left unchecked.
        for (auto& [k, v] : c.expect.items()) EXPECT_EQ(got[k], v) << k;
        EXPECT_EQ(got["logPath"], "/d/usage.jsonl");
        // Every case must keep week at most total.
        EXPECT_LE(got["week"].get<std::uint64_t>(), got["total"].get<std::uint64_t>());
    }
    // nullopt, for no log, gives zeros just as empty text does.
    EXPECT_EQ(tally_protection(std::nullopt, kNow, "p")["texts"], 0);
}

class UsageCommands : public ::testing::Test {
protected:
    UsageCommands() : sidecar(std::make_shared<Sidecar>("b", "a", 1)) {
        sidecar->set_dir(dir.str());
        Registry r;
        register_all_commands(r);
        // The dispatcher is built with nullptr for the shell handle, so these commands run without
        // one.
        dispatcher.emplace(std::move(r), sidecar, nullptr, 1);
    }
    [[nodiscard]] Result<json> call(const std::string& name, json args = json::object()) {
        std::optional<Result<json>> out;
        EXPECT_TRUE(dispatcher->invoke(name, std::move(args), [&](Result<json> r) { out = std::move(r); }));
        return out.value_or(fail("no reply"));
    }
    // Each line of a data-folder file is parsed as JSON; a file that does not exist gives no rows.
    std::vector<json> rows(const char* file) {
        std::vector<json> out;
        std::istringstream in(test::slurp(dir / file));
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    TempDir dir;
    std::shared_ptr<Sidecar> sidecar;
    std::optional<Dispatcher> dispatcher;
};

// v, ts, installId, appVersion and os come from the native side, replacing the page's 9, 1, "y",
// "z" and "x"; other members such as inLen pass through unchanged.
TEST_F(UsageCommands, RecordStampsTheRowAndOverwritesThePagesValues) {
    const std::uint64_t before = unix_millis();
    EXPECT_EQ(*call("record_event", {{"metrics",
                                      {{"op", "maskText"},
                                       {"ok", true},
                                       {"v", 9},
                                       {"ts", 1},
                                       {"os", "x"},
                                       {"installId", "y"},
                                       {"appVersion", "z"},
                                       {"inLen", "1k"}}}}),
              nullptr);
    // A metrics value that is not an object is stored as given. The trace is dropped because
    // developer mode is off.
    EXPECT_EQ(*call("record_event", {{"metrics", "just text"}, {"trace", {{"input", "secret"}}}}), nullptr);
    const auto r = rows("usage.jsonl");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["v"], 1);
    EXPECT_GE(r[0]["ts"].get<std::uint64_t>(), before);
    EXPECT_EQ(r[0]["installId"], install_id(dir.str()));
    EXPECT_EQ(r[0]["appVersion"], OSKRA_VERSION);
    EXPECT_EQ(r[0]["os"], "linux");
    EXPECT_EQ(r[0]["inLen"], "1k");
    EXPECT_EQ(r[1], "just text");
    EXPECT_FALSE(std::filesystem::exists(dir / "dev-trace.jsonl"));  // developer mode is off
    // Compact, keys sorted.
    const std::string first_line =
        test::slurp(dir / "usage.jsonl").substr(0, test::slurp(dir / "usage.jsonl").find('\n'));
    // The adjacent literals join around the OSKRA_VERSION macro, so the expected prefix shows keys
    // sorted and no spaces.
    EXPECT_TRUE(first_line.starts_with(R"({"appVersion":")" OSKRA_VERSION R"(","inLen":"1k","installId":")"))
        << first_line;
    // The single maskText row with ok true counts as one text.
    EXPECT_EQ(call("protection_stats")->at("texts"), 1);
}

TEST_F(UsageCommands, TraceOnlyInDeveloperModeAndNeverWhenNull) {
    // Neither the string "true" nor the number 1 is boolean true, so neither writes a trace.
    for (const json& dev : {json("true"), json(1)}) {
        update_setting(dir.str(), "devMode", dev);
        EXPECT_TRUE(call("record_event", {{"metrics", json::object()}, {"trace", {{"input", "x"}}}}));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "dev-trace.jsonl"));
    update_setting(dir.str(), "devMode", true);
    // A null trace writes no trace row, even in developer mode.
    EXPECT_TRUE(call("record_event", {{"metrics", json::object()}, {"trace", nullptr}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "dev-trace.jsonl"));
    EXPECT_TRUE(call("record_event", {{"metrics", json::object()}, {"trace", {{"input", "x"}, {"v", 5}}}}));
    EXPECT_TRUE(call("record_event", {{"metrics", json::object()}, {"trace", json::array({1})}}));
    const auto t = rows("dev-trace.jsonl");
    ASSERT_EQ(t.size(), 2u);
    // Trace rows get v and ts stamped but not installId; the array trace is stored as given.
    EXPECT_EQ(t[0]["v"], 1);
    EXPECT_TRUE(t[0].contains("ts"));
    EXPECT_FALSE(t[0].contains("installId"));
    EXPECT_EQ(t[1], json::array({1}));
    // Every record_event call appended a usage row: two in the loop and three after it.
    EXPECT_EQ(rows("usage.jsonl").size(), 5u);
}

// With no log, the stats still name where the log would be, with null firstTs and a total of zero.
TEST_F(UsageCommands, StatsWithoutALogNameTheFile) {
    const json s = *call("protection_stats");
    EXPECT_EQ(s["logPath"], (dir / "usage.jsonl").string());
    EXPECT_EQ(s["firstTs"], nullptr);
    EXPECT_EQ(s["total"], 0);
}

}  // namespace
}  // namespace oskra
