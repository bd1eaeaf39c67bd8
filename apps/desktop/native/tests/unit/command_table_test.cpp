// Checks argument handling over the program's real command table, whatever commands it holds.
#include <cctype>

#include <gtest/gtest.h>

#include "core/commands/dispatch.hpp"

namespace oskra {
namespace {

// A value each argument type accepts, used to build a complete, valid argument object for any
// command.
json valid_value(ArgType type) {
    switch (type) {
        case ArgType::Text: return "t";
        case ArgType::Boolean: return true;
        case ArgType::TextList: return json::array({"a"});
        case ArgType::Integer: return 1;
        case ArgType::Any: return json::object();
    }
    // Reached only for a value outside the enumerators listed above.
    return nullptr;
}

// A value of another type, each with the reader's wording of what it found.
std::vector<std::pair<json, std::string>> wrong_values(ArgType type) {
    switch (type) {
        case ArgType::Text: return {{true, "boolean `true`"}, {5, "integer `5`"}, {json::array(), "sequence"}};
        case ArgType::Boolean: return {{"true", "string \"true\""}, {1, "integer `1`"}, {json::object(), "map"}};
        case ArgType::TextList: return {{"a", "string \"a\""}, {json::object(), "map"}};
        case ArgType::Integer: return {{7.5, "floating point `7.5`"}, {"7", "string \"7\""}, {true, "boolean `true`"}};
        case ArgType::Any: return {};
    }
    return {};
}

// The wording of the expected type in errors; Integer reads as 'i64', and Any has none because it
// never fails on type.
std::string expected_name(ArgType type) {
    switch (type) {
        case ArgType::Text: return "a string";
        case ArgType::Boolean: return "a boolean";
        case ArgType::TextList: return "a sequence";
        case ArgType::Integer: return "i64";
        case ArgType::Any: return "";
    }
    return "";
}

// A Registry filled by register_all_commands, so the tests follow whatever commands the program
// defines.
Registry real_table() {
    Registry r;
    register_all_commands(r);
    return r;
}

// Command names may hold only lower-case letters and underscores. Only the first letter of each
// argument key is checked, so a key like 'sinceDays' passes.
TEST(CommandTable, NamesAreLowerSnakeCaseAndKeysLowerCamelCase) {
    const Registry table = real_table();
    for (const auto& c : table.commands()) {
        for (char ch : c.name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) || ch == '_') << c.name;
        for (const auto& a : c.args)
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(a.key[0]))) << c.name << " " << a.key;
    }
}

// Unknown extra keys are ignored, and an Optional argument that is missing or null is simply
// absent. A required argument fails when missing, and also when null unless its type is Any, which
// takes null as the value. Each wrong-typed value fails with its found and expected wording.
TEST(CommandTable, EveryArgumentIsTakenByTheRules) {
    const Registry table = real_table();
    for (const auto& c : table.commands()) {
        json good = json::object();
        for (const auto& a : c.args) good[a.key] = valid_value(a.type);
        ASSERT_TRUE(take_args(c, good)) << c.name;
        json extra = good;
        extra["someUnknownKey"] = 1;
        EXPECT_TRUE(take_args(c, extra)) << c.name;

        for (const auto& a : c.args) {
            SCOPED_TRACE(c.name + " " + a.key);
            // For audit_cancel with key id the prefix reads "invalid args `id` for command
            // `audit_cancel`: ".
            const std::string prefix = "invalid args `" + a.key + "` for command `" + c.name + "`: ";
            json without = good;
            without.erase(a.key);
            json with_null = good;
            with_null[a.key] = nullptr;
            auto missing = take_args(c, without);
            auto null = take_args(c, with_null);
            if (a.presence == Presence::Optional) {
                ASSERT_TRUE(missing);
                ASSERT_TRUE(null);
                EXPECT_FALSE(missing->has(a.key));
                EXPECT_FALSE(null->has(a.key));
            } else {
                ASSERT_FALSE(missing);
                EXPECT_EQ(missing.error(), prefix + "command " + c.name + " missing required key " + a.key);
                if (a.type == ArgType::Any) {
                    ASSERT_TRUE(null);
                    EXPECT_TRUE(null->any(a.key).is_null());
                } else {
                    ASSERT_FALSE(null);
                    EXPECT_EQ(null.error(), prefix + "invalid type: null, expected " + expected_name(a.type));
                }
            }
            for (const auto& [value, found] : wrong_values(a.type)) {
                json bad = good;
                bad[a.key] = value;
                auto r = take_args(c, bad);
                ASSERT_FALSE(r) << value;
                EXPECT_EQ(r.error(), prefix + "invalid type: " + found + ", expected " + expected_name(a.type));
            }
        }
    }
}

TEST(CommandTable, NearMissNamesAreUnknown) {
    Dispatcher d(real_table(), nullptr, nullptr, 1);
    for (const auto& c : d.registry().commands()) {
        std::string upper = c.name;
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Upper case, a space on either side, an extra letter and a dropped last letter must each
        // fail to dispatch: invoke returns false and the callback never runs.
        for (const std::string& name :
             {upper, c.name + " ", " " + c.name, c.name + "x", c.name.substr(0, c.name.size() - 1)}) {
            if (d.registry().find(name)) continue;  // another real command, e.g. a prefix
            EXPECT_FALSE(d.invoke(name, json::object(), [](Result<json>) { FAIL() << "answered"; })) << name;
        }
    }
}

// Pins the run mode and the ordered argument list of a few commands. Entries that name no presence
// use ArgSpec's default, which the command's real presence must equal.
TEST(CommandTable, KnownCommandsHaveTheirShape) {
    const Registry table = real_table();
    struct Expect {
        const char* name;
        Runs runs;
        std::vector<ArgSpec> args;
    } known[] = {
        {"get_settings", Runs::Sync, {}},
        {"set_dev_mode", Runs::Sync, {{"enabled", ArgType::Boolean}}},
        {"set_menubar_only", Runs::Sync, {{"enabled", ArgType::Boolean}}},
        {"set_update_check", Runs::Sync, {{"mode", ArgType::Text}}},
        {"log_path", Runs::Sync, {}},
        {"record_event", Runs::Sync, {{"metrics", ArgType::Any}, {"trace", ArgType::Any, Presence::Optional}}},
        {"protection_stats", Runs::Sync, {}},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.name);
        const Command* c = table.find(k.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->runs, k.runs);
        // Sizes are checked first so the indexed loop stays within both lists.
        ASSERT_EQ(c->args.size(), k.args.size());
        for (std::size_t i = 0; i < k.args.size(); ++i) {
            EXPECT_EQ(c->args[i].key, k.args[i].key);
            EXPECT_EQ(c->args[i].type, k.args[i].type);
            EXPECT_EQ(c->args[i].presence, k.args[i].presence);
        }
    }
}

}  // namespace
}  // namespace oskra
