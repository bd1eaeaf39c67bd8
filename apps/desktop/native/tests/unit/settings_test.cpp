/*
 * Exercises the settings store through its free functions. load_settings reads the JSON object
 * kept in a data folder's oskra-settings.json. update_setting merges one key into that object and
 * writes it back. The typed readers and install_id are built on the same two functions. Each test
 * works in its own TempDir. The SettingsCommands fixture reaches the same store through the
 * command dispatcher and checks the get_settings view, the setters, the log lines and the calls
 * that reach the fake shell.
 */
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/commands/dispatch.hpp"
#include "core/settings/settings.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

using test::TempDir;

// The table sets how strict reading is: only a single JSON object, with optional whitespace around
// it, counts. Anything else reads as an empty object rather than an error, including a leading
// byte-order mark or invalid UTF-8.
TEST(Settings, MalformedFilesReadAsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
        json expect;
    } cases[] = {
        {"empty file", "", json::object()},
        {"array", "[1,2]", json::object()},
        {"string", "\"x\"", json::object()},
        {"object then text", R"({"devMode":true} x)", json::object()},
        {"two objects", R"({"a":1}{"b":2})", json::object()},
        {"truncated", R"({"devMode":tr)", json::object()},
        {"invalid UTF-8 in a text", "{\"a\":\"\xff\"}", json::object()},
        {"byte-order mark first", "\xEF\xBB\xBF{\"devMode\":true}", json::object()},
        {"blanks around", " \n{\"devMode\":true}\n ", json{{"devMode", true}}},
        {"non-ASCII kept", "{\"a\":\"ä\"}", json{{"a", "ä"}}},
    };
    for (const auto& c : cases) {
        // All cases run inside one test, so SCOPED_TRACE tags each failure with the case name.
        SCOPED_TRACE(c.name);
        // A fresh folder per case keeps one case's file from leaking into the next.
        TempDir dir;
        test::write_file(dir / "oskra-settings.json", c.bytes);
        EXPECT_EQ(load_settings(dir.str()), c.expect);
    }
    // A folder that does not exist at all also reads as an empty object, so a first start gets
    // defaults.
    TempDir missing;
    EXPECT_EQ(load_settings((missing / "nowhere").string()), json::object());
}

// None of these is waited on or read whole, so none can hold up the start; each reads as a damaged
// file does, and the next change replaces the planted entry with a settings file.
TEST(Settings, NonRegularOrHugeFilesReadAsEmptyWithoutBlocking) {
    // Each case plants a different non-file or oversized entry at the settings path; the
    // captureless lambdas convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path&);
    } cases[] = {
        {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"huge file",
         [](const std::filesystem::path& p) {
             // 2 << 20 is 2,097,152 bytes of padding, so an otherwise valid object holding devMode
             // true is expected to be refused by size alone.
             test::write_file(p, "{\"devMode\":true,\"pad\":\"" + std::string(2 << 20, 'x') + "\"}");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "oskra-settings.json";
        c.plant(path);
        EXPECT_EQ(load_settings(dir.str()), json::object());
        if (std::string(c.name) == "folder") continue;  // nothing can be renamed over a folder
        // For the FIFO and the huge file, the reread shows only the new key, so neither the
        // planted pad nor the FIFO was merged; the entry was replaced.
        update_setting(dir.str(), "devMode", true);
        EXPECT_EQ(load_settings(dir.str()), (json{{"devMode", true}}));
    }
}

// The file is set to 0600 first, so the final check shows the update kept that mode rather than
// giving the replacement file a default one.
TEST(Settings, AChangeKeepsTheFilesPermissionBits) {
    TempDir dir;
    const auto path = dir / "oskra-settings.json";
    test::write_file(path, "{}");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    update_setting(dir.str(), "devMode", true);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(load_settings(dir.str()), (json{{"devMode", true}}));
}

// A link the user made (into a dotfiles folder, say) stays a link: the change lands in its target.
// A link to something that is not a regular file is neither followed for writing nor replaced.
TEST(Settings, ALinkIsWrittenThroughOrLeftAloneWithALogLine) {
    TempDir dir, elsewhere;
    const auto path = dir / "oskra-settings.json";

    // First case: a link to an existing regular file. The merged object lands in the target with
    // countries kept, and the link itself survives.
    test::write_file(elsewhere / "kept.json", R"({"countries":["ES"]})");
    std::filesystem::create_symlink(elsewhere / "kept.json", path);
    update_setting(dir.str(), "devMode", true);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(test::slurp(elsewhere / "kept.json"), R"({"countries":["ES"],"devMode":true})");

    std::filesystem::remove(path);
    // The relative target is resolved from dir, which shares its parent with elsewhere, so it
    // names a new.json that does not exist yet; the update creates it.
    std::filesystem::create_symlink("../" + elsewhere.path().filename().string() + "/new.json", path);
    update_setting(dir.str(), "intensity", "maximum");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(test::slurp(elsewhere / "new.json"), R"({"intensity":"maximum"})");

    // /dev/zero never ends if read whole and /dev/null reads empty. Each must read as empty, stay
    // an untouched link, and leave a "settings not written" line in the log.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(device);
        std::filesystem::remove(path);
        // The log is removed each round, so the find below sees only the line written by this
        // round's update.
        std::filesystem::remove(dir / "oskra-desktop.log");
        std::filesystem::create_symlink(device, path);
        EXPECT_EQ(load_settings(dir.str()), json::object());
        update_setting(dir.str(), "devMode", true);
        EXPECT_EQ(std::filesystem::read_symlink(path), device);
        EXPECT_NE(test::slurp(dir / "oskra-desktop.log").find("settings not written"), std::string::npos);
    }
}

TEST(Settings, UpdateKeepsOtherKeysAndWritesCompactSorted) {
    TempDir dir;
    test::write_file(dir / "oskra-settings.json", R"({"zeta":{"b":1,"a":"é"},"agentIgnore":["*.pem"]})");
    update_setting(dir.str(), "devMode", true);
    EXPECT_EQ(test::slurp(dir / "oskra-settings.json"),
              R"({"agentIgnore":["*.pem"],"devMode":true,"zeta":{"a":"é","b":1}})");
}

// The update creates both missing levels a/b itself.
TEST(Settings, UpdateCreatesTheDirectoryAndLeavesNoTemporaryFile) {
    TempDir root;
    const auto dir = root / "a" / "b";
    update_setting(dir.string(), "intensity", "maximum");
    EXPECT_EQ(load_intensity_setting(dir.string()), "maximum");
    // Exactly one entry, the settings file, must remain, so any temporary file used for the write
    // is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// 16 threads write 20 distinct keys each, 320 in all, with reads in between; a lost update would
// show up as a missing key.
TEST(Settings, ConcurrentUpdatesLoseNoKey) {
    TempDir dir;
    constexpr int kThreads = 16, kPerThread = 20;
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                update_setting(dir.str(), "k" + std::to_string(t) + "_" + std::to_string(i), i);
                (void)load_settings(dir.str());
            }
        });
    // install_id from several threads at first use: they all agree.
    std::vector<std::string> ids(4);
    // Four more threads ask for install_id on the same folder while the writers run; each must get
    // the value that ends up stored.
    for (int t = 0; t < 4; ++t) pool.emplace_back([&, t] { ids[t] = install_id(dir.str()); });
    for (auto& t : pool) t.join();
    const json s = load_settings(dir.str());
    // 320 written keys plus installId makes 321.
    EXPECT_EQ(s.size(), kThreads * kPerThread + 1u);
    for (const auto& id : ids) EXPECT_EQ(id, s["installId"].get<std::string>());
}

// Typed readers skip items of the wrong kind inside an otherwise valid file rather than discarding
// the file.
TEST(Settings, TypedReaders) {
    TempDir dir;
    test::write_file(dir / "oskra-settings.json",
                     R"({"countries":["es",3,"GB"," fr"],"intensity":"HIGH","installId":7})");
    // The number 3 is dropped; the strings are kept as stored, with no case change and no
    // trimming.
    EXPECT_EQ(load_countries_setting(dir.str()), (std::vector<std::string>{"es", "GB", " fr"}));
    EXPECT_EQ(load_intensity_setting(dir.str()), "HIGH");
    const std::string id = install_id(dir.str());
    // A stored installId that is not a string (7 here) is replaced by a generated 32-character
    // lowercase hex id. The repeat call returns the same id, so it was saved.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(install_id(dir.str()), id);
    // That save merged, so countries is still there.
    EXPECT_EQ(load_countries_setting(dir.str()).size(), 3u);  // the rest of the file survived

    TempDir other;
    test::write_file(other / "oskra-settings.json", R"({"countries":"es","intensity":3,"installId":""})");
    // Wrong kinds fall back: a string countries gives an empty list, and a numeric intensity gives
    // "high".
    EXPECT_TRUE(load_countries_setting(other.str()).empty());
    EXPECT_EQ(load_intensity_setting(other.str()), "high");
    // An empty-string installId is still a string, so it is returned as is, not replaced.
    EXPECT_EQ(install_id(other.str()), "");
}

// Builds a dispatcher with every command registered, over a Sidecar pointed at the temp folder and
// its lite subfolder, with the FakeApp as the shell. The optional lets the dispatcher be emplaced
// after the sidecar's folders are set.
class SettingsCommands : public ::testing::Test {
protected:
    SettingsCommands() : sidecar(std::make_shared<Sidecar>("b", "a", 1)) {
        sidecar->set_dir(dir.str());
        sidecar->set_lite((dir / "lite").string());
        Registry r;
        register_all_commands(r);
        dispatcher.emplace(std::move(r), sidecar, &app, 2);
    }
    // The reply is kept only if the callback ran before invoke returned; otherwise the result is a
    // "no reply" failure.
    [[nodiscard]] Result<json> call(const std::string& name, json args = json::object()) {
        std::optional<Result<json>> out;
        EXPECT_TRUE(dispatcher->invoke(name, std::move(args), [&](Result<json> r) { out = std::move(r); }));
        return out.value_or(fail("no reply"));
    }
    std::string log() { return test::slurp(dir / "oskra-desktop.log"); }

    TempDir dir;
    test::FakeApp app;
    std::shared_ptr<Sidecar> sidecar;
    std::optional<Dispatcher> dispatcher;
};

// With no settings file every field has its default. effectiveIntensity is standard while
// intensity is high, and the readiness flags are false because the lite folder is empty.
TEST_F(SettingsCommands, DefaultsWithoutAFile) {
    auto view = call("get_settings");
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, json::parse(R"({"countries":[],"devMode":false,"effectiveIntensity":"standard",
        "fullReady":false,"intensity":"high","liteReady":false,"menubarOnly":false,"persistMappings":false,
        "pfReady":false,"updateCheck":"launch"})"));
    // persistMappings follows whether the sidecar holds a persist pair, not only the stored value.
    sidecar->set_persist(PersistPair{"p", "k"});
    EXPECT_EQ((*call("get_settings"))["persistMappings"], true);
}

// The string "true" and the number 1 are not booleans, and "Daily" differs by case from an
// accepted mode, so each falls back. intensity "extreme" is reported as stored, while
// effectiveIntensity stays standard.
TEST_F(SettingsCommands, StoredValuesOfTheWrongKindFallBack) {
    test::write_file(
        dir / "oskra-settings.json",
        R"({"devMode":"true","menubarOnly":1,"updateCheck":"Daily","intensity":"extreme","persistMappings":true})");
    // Two empty files at these lite paths are enough for liteReady to read true; their content is
    // not checked.
    test::write_file(dir / "lite" / "tokenizer.json", "");
    test::write_file(dir / "lite" / "onnx" / "model_quantized.onnx", "");
    auto view = *call("get_settings");
    EXPECT_EQ(view["devMode"], false);
    EXPECT_EQ(view["menubarOnly"], false);
    EXPECT_EQ(view["updateCheck"], "launch");
    EXPECT_EQ(view["intensity"], "extreme");
    EXPECT_EQ(view["effectiveIntensity"], "standard");
    EXPECT_EQ(view["liteReady"], true);
    EXPECT_EQ(view["persistMappings"], false);  // stored wish, but no key in force
}

// Setters reply with null on success, and update-check modes are matched case-sensitively.
TEST_F(SettingsCommands, SettersStoreLogAndReachTheShell) {
    EXPECT_EQ(*call("set_dev_mode", {{"enabled", true}}), nullptr);
    EXPECT_EQ(*call("set_update_check", {{"mode", "weekly"}}), nullptr);
    EXPECT_EQ(call("set_update_check", {{"mode", "Weekly"}}).error(), "unknown update-check mode: Weekly");
    EXPECT_EQ(*call("set_menubar_only", {{"enabled", false}}), nullptr);
    // Turning menu-bar-only off only reaches the shell; turning it on also shows the main window.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"menubar:false"}));
    EXPECT_EQ(*call("set_menubar_only", {{"enabled", true}}), nullptr);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"menubar:false", "menubar:true", "show_main_window"}));
    auto view = *call("get_settings");
    EXPECT_EQ(view["devMode"], true);
    EXPECT_EQ(view["updateCheck"], "weekly");
    EXPECT_EQ(view["menubarOnly"], true);
    // Only the dev-mode and menu-bar setters log; the update-check change leaves no line.
    EXPECT_EQ(log(),
              "[oskra-desktop] developer mode set to true\n"
              "[oskra-desktop] menu-bar-only presence set to false\n"
              "[oskra-desktop] menu-bar-only presence set to true\n");
}

// The string "true" is refused before anything is touched, so neither the settings file nor the
// log is created.
TEST_F(SettingsCommands, ARefusedArgumentWritesNothing) {
    EXPECT_FALSE(call("set_dev_mode", {{"enabled", "true"}}));
    EXPECT_FALSE(std::filesystem::exists(dir / "oskra-settings.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "oskra-desktop.log"));
}

}  // namespace
}  // namespace oskra
