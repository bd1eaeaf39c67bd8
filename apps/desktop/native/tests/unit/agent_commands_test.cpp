// The agent surface's commands through the real command table, with a temporary home, data
// folder and resource folder.
#include <csignal>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "agent_test_support.hpp"
#include "core/agent_surface/startup.hpp"
#include "core/commands/registry.hpp"
#include "core/settings/settings.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

namespace fs = std::filesystem;
using agent_test::mode_bits;
using agent_test::ScopedHome;

// Each test gets a scoped home, fresh data and resource folders, a fake app and a registry filled
// with every command. The sidecar is made with bridge token, agent token and port 8787, which the
// expected status and pairing JSON repeat.
class AgentCommands : public ::testing::Test {
protected:
    // set_dir puts settings, the log and the unmask folder under the data folder; app.resources is
    // what lets commands find a bundled command and plugin.
    AgentCommands() : sidecar(std::make_shared<Sidecar>("bridge-tok", "agent-tok", 8787)) {
        register_all_commands(table);
        sidecar->set_dir(data.str());
        app.resources = resources.path();
    }

    // Runs a command the way the shell does: look it up, let take_args check the arguments against
    // the command, then call its handler. Unknown names and bad arguments come back as errors like
    // handler failures. The context is built on each call, so replacing `sidecar` takes effect on
    // the next call.
    [[nodiscard]] Result<json> call(const std::string& name, const json& args = json::object()) {
        const Command* c = table.find(name);
        if (!c) return fail("no such command");
        auto taken = take_args(*c, args);
        if (!taken) return fail(taken.error());
        CommandContext ctx{sidecar, &app};
        return c->handler(ctx, *taken);
    }

    json settings() const { return load_settings(data.str()); }
    std::string log() const { return test::slurp(data / "oskra-desktop.log"); }
    // The pairing file lives at ~/.oskra/mcp.json and the plugin at ~/.claude/skills/oskra, both
    // under the scoped home.
    fs::path pairing() const { return home / ".oskra/mcp.json"; }
    fs::path plugin() const { return home / ".claude/skills/oskra"; }

    // The minimal bundled plugin: a manifest plus one skill. PluginInstallNeedsABundledPlugin
    // shows that a plugin folder without the manifest does not count.
    void stage_plugin() {
        test::write_file(resources / "plugin/.claude-plugin/plugin.json", R"({"name":"oskra"})");
        test::write_file(resources / "plugin/skills/oskra/SKILL.md", "use oskra-mcp");
    }

    // Members are built in this order, so the sidecar comes last and can use the data folder in
    // the constructor body; it is also destroyed first.
    ScopedHome home;
    test::TempDir data;
    test::TempDir resources;
    test::FakeApp app;
    Registry table;
    std::shared_ptr<Sidecar> sidecar;
};

TEST_F(AgentCommands, PairingCardCarriesTheBridgeTokenAndTheLoopbackUrl) {
    // Each port gets its own sidecar. The url follows the port, the token is the bridge token
    // rather than the agent token, and the "token" argument has no effect.
    for (std::uint16_t port : {std::uint16_t{8787}, std::uint16_t{8799}, std::uint16_t{1}}) {
        auto s = std::make_shared<Sidecar>("bridge-tok", "agent-tok", port);
        sidecar = s;
        auto r = call("get_pairing", {{"token", "ignored"}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->dump(), fmt::format(R"({{"token":"bridge-tok","url":"http://127.0.0.1:{}"}})", port));
    }
}

// The MCP server command of a program that runs from this source tree.
const std::string kBuiltMcp = fs::path(OSKRA_NATIVE_DIR "/../../../packages/mcp/oskra-mcp").lexically_normal().string();

// Nothing stored and nothing in the resource folder: the surface is off and unpaired, the defaults
// apply, and the command falls back to the build tree's.
TEST_F(AgentCommands, StatusOfAFreshUser) {
    auto r = call("agent_status");
    ASSERT_TRUE(r);
    const json expected = {
        {"configPath", pairing().string()},
        {"enabled", false},
        {"ignore", {".env*", "**/*.pem", "**/*.key", "**/id_rsa*"}},
        {"mcpAvailable", true},
        {"mcpCommand", kBuiltMcp},
        {"paired", false},
        {"pluginAvailable", false},
        {"pluginInstalled", false},
        {"pluginPath", plugin().string()},
        {"port", 8787},
        {"promptGuard", "off"},
        {"unmaskMode", "local"},
    };
    // Comparing dumps checks every key and value at once, not just the ones picked out.
    EXPECT_EQ(r->dump(), expected.dump());
}

// Status reports entries as they stand, without checking their content: an empty command file
// counts as available, an empty pairing file as paired, and a plugin folder with another manifest
// name as installed.
TEST_F(AgentCommands, StatusReadsEntriesAsTheyAre) {
    test::write_file(resources / "sidecar/oskra-mcp", "");
    stage_plugin();
    update_setting(data.str(), "agentSurface", "true");
    test::write_file(pairing(), "");
    test::write_file(plugin() / ".claude-plugin/plugin.json", R"({"name":"someone-else"})");
    auto r = call("agent_status");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["enabled"], false);  // only the JSON value true counts
    EXPECT_EQ((*r)["paired"], true);
    EXPECT_EQ((*r)["mcpCommand"], (resources / "sidecar/oskra-mcp").string());
    EXPECT_EQ((*r)["pluginAvailable"], true);
    EXPECT_EQ((*r)["pluginInstalled"], true);

    // Without a shell to resolve the resource folder: the program runs from its build tree, and
    // AI tools start the build tree's command; no plugin to offer.
    app.resources.reset();
    fs::remove(pairing());
    // A dangling link at the pairing path counts as unpaired, so pairing follows the link to its
    // target.
    fs::create_symlink(home / "gone", pairing());
    r = call("agent_status");
    EXPECT_EQ((*r)["mcpCommand"], kBuiltMcp);
    EXPECT_EQ((*r)["mcpAvailable"], true);
    EXPECT_EQ((*r)["pluginAvailable"], false);
    EXPECT_EQ((*r)["paired"], false);
}

// Installed with its service but without the command (a damaged install): where the package puts
// it, and whether it is there; never the build tree's.
TEST_F(AgentCommands, AnInstallWithoutTheCommandNamesThePackagesPlace) {
    // A service script without the oskra-mcp command marks an installed layout that lacks the
    // command.
    test::write_file(resources / "sidecar/dist/server.js", "");
    auto r = call("agent_status");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["mcpCommand"], "/usr/lib/oskra/resources/sidecar/oskra-mcp");
    // Availability is checked on the real system path, so the test holds whether or not the
    // package is installed on the machine.
    EXPECT_EQ((*r)["mcpAvailable"], fs::exists("/usr/lib/oskra/resources/sidecar/oskra-mcp"));
}

TEST_F(AgentCommands, SwitchingOnWritesThePairingFileAndLogs) {
    // Set before switching on, so both the pairing file and the service environment must pick it
    // up.
    update_setting(data.str(), "agentUnmaskMode", "receipt");
    auto r = call("set_agent_enabled", {{"enabled", true}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["enabled"], true);
    EXPECT_EQ((*r)["paired"], true);
    EXPECT_EQ(settings()["agentSurface"], true);
    // The pairing file is owner-only and carries the agent token, not the bridge token.
    EXPECT_EQ(mode_bits(pairing()), 0600u);
    EXPECT_EQ(json::parse(test::slurp(pairing()))["token"], "agent-tok");
    EXPECT_EQ(json::parse(test::slurp(pairing()))["unmaskMode"], "receipt");
    EXPECT_NE(log().find("[oskra-desktop] agent surface set to true\n"), std::string::npos);

    // Receipt mode gives the service its unmask folder.
    bool has_root = false;
    // The service environment gets OSKRA_UNMASK_ROOT set to data/unmask, and the folder is created
    // ahead of time.
    for (const auto& [k, v] : sidecar->env()) has_root |= k == "OSKRA_UNMASK_ROOT" && v == (data / "unmask").string();
    EXPECT_TRUE(has_root);
    EXPECT_TRUE(fs::is_directory(data / "unmask"));
}

TEST_F(AgentCommands, SwitchingOnWithAnUnwritablePairingFileKeepsTheWish) {
    // A plain file where the ~/.oskra folder belongs makes creating it fail with errno 17. The
    // setting is still saved, but nothing is logged and status shows enabled yet unpaired.
    test::write_file(home / ".oskra", "in the way");
    auto r = call("set_agent_enabled", {{"enabled", true}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "cannot create " + (home / ".oskra").string() + ": File exists (os error 17)");
    EXPECT_EQ(settings()["agentSurface"], true);
    EXPECT_EQ(log().find("agent surface set to"), std::string::npos);
    r = call("agent_status");
    EXPECT_EQ((*r)["enabled"], true);
    EXPECT_EQ((*r)["paired"], false);
}

TEST_F(AgentCommands, SwitchingOffRemovesPairingAndOnlyOurPlugin) {
    stage_plugin();
    ASSERT_TRUE(call("set_agent_enabled", {{"enabled", true}}));
    ASSERT_TRUE(call("set_agent_plugin", {{"install", true}}));
    auto r = call("set_agent_enabled", {{"enabled", false}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["paired"], false);
    EXPECT_EQ((*r)["pluginInstalled"], false);
    EXPECT_FALSE(fs::exists(plugin()));
    EXPECT_TRUE(fs::is_directory(home / ".oskra"));
    EXPECT_NE(log().find("[oskra-desktop] agent surface set to false\n"), std::string::npos);

    // Recreates the plugin folder with content Oskra did not write; switching off must still
    // succeed, leave the folder in place and log the skip.
    test::write_file(plugin() / "mine.txt", "foreign");
    r = call("set_agent_enabled", {{"enabled", false}});
    ASSERT_TRUE(r);
    EXPECT_EQ(test::slurp(plugin() / "mine.txt"), "foreign");
    EXPECT_NE(log().find("[oskra-desktop] plugin removal skipped: " + plugin().string() +
                         " was not written by Oskra; not removing it\n"),
              std::string::npos);
}

TEST_F(AgentCommands, OptionsAreValidatedBeforeAnythingIsWritten) {
    // Each entry pairs the arguments with the exact error. Values that are not strings show as
    // empty in the message, a trailing space is not trimmed, and option names are case-sensitive.
    const std::pair<json, std::string> refused[] = {
        {{{"key", "promptGuard"}, {"value", "Warn"}}, "invalid prompt guard: Warn"},
        {{{"key", "promptGuard"}, {"value", nullptr}}, "invalid prompt guard: "},
        {{{"key", "unmaskMode"}, {"value", 5}}, "invalid unmask mode: "},
        {{{"key", "unmaskMode"}, {"value", true}}, "invalid unmask mode: "},
        {{{"key", "unmaskMode"}, {"value", "receipt "}}, "invalid unmask mode: receipt "},
        {{{"key", "ignore"}, {"value", "**/*.pem"}}, "ignore must be an array of glob patterns"},
        {{{"key", "UnmaskMode"}, {"value", "full"}}, "unknown agent option: UnmaskMode"},
        {{{"key", ""}, {"value", "full"}}, "unknown agent option: "},
    };
    // The surface is on, so any accepted option would write the pairing file; its absence
    // afterwards shows that no refused option wrote anything.
    update_setting(data.str(), "agentSurface", true);
    const auto before = settings();
    for (const auto& [args, error] : refused) {
        auto r = call("set_agent_option", args);
        ASSERT_FALSE(r) << args.dump();
        EXPECT_EQ(r.error(), error);
    }
    EXPECT_EQ(settings(), before);
    EXPECT_FALSE(fs::exists(pairing()));
}

TEST_F(AgentCommands, OptionsReachThePairingFileOnlyWhileTheSurfaceIsOn) {
    // The surface is off, so the option is only stored. The non-string 7 stays in settings but is
    // dropped from the reported list.
    auto r = call("set_agent_option", {{"key", "ignore"}, {"value", {"secrets/**", 7}}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(settings()["agentIgnore"], json({"secrets/**", 7}));  // stored unchanged
    EXPECT_EQ((*r)["ignore"], json({"secrets/**"}));
    EXPECT_FALSE(fs::exists(pairing()));

    ASSERT_TRUE(call("set_agent_enabled", {{"enabled", true}}));
    r = call("set_agent_option", {{"key", "promptGuard"}, {"value", "block"}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["promptGuard"], "block");
    const auto file = json::parse(test::slurp(pairing()));
    EXPECT_EQ(file["promptGuard"], "block");
    EXPECT_EQ(file["scope"]["ignore"], json({"secrets/**"}));

    // An empty list falls back to the four default patterns.
    r = call("set_agent_option", {{"key", "ignore"}, {"value", json::array()}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["ignore"], json({".env*", "**/*.pem", "**/*.key", "**/id_rsa*"}));

    // A pairing file that cannot be written fails the command, yet the option stays stored.
    fs::remove(pairing());
    // A directory at the pairing path makes the write fail. The setting is saved before that
    // write, so it stays.
    fs::create_directory(pairing());
    r = call("set_agent_option", {{"key", "unmaskMode"}, {"value", "full"}});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("cannot write " + pairing().string() + ": ")) << r.error();
    EXPECT_EQ(settings()["agentUnmaskMode"], "full");
}

TEST_F(AgentCommands, PluginInstallNeedsABundledPlugin) {
    // The same refusal comes when the plugin folder is missing, when it lacks the manifest and
    // when there is no resource folder at all; none of them creates ~/.claude.
    const std::string none = "This build has no bundled plugin (dev builds do not stage one).";
    EXPECT_EQ(call("set_agent_plugin", {{"install", true}}).error(), none);
    test::write_file(resources / "plugin/readme.md", "no manifest");
    EXPECT_EQ(call("set_agent_plugin", {{"install", true}}).error(), none);
    app.resources.reset();
    EXPECT_EQ(call("set_agent_plugin", {{"install", true}}).error(), none);
    EXPECT_FALSE(fs::exists(home / ".claude"));
}

TEST_F(AgentCommands, PluginInstallCopiesAfreshAndRemovalLogs) {
    stage_plugin();
    auto r = call("set_agent_plugin", {{"install", true}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ((*r)["pluginInstalled"], true);
    EXPECT_EQ((*r)["pluginPath"], plugin().string());
    EXPECT_EQ(test::slurp(plugin() / "skills/oskra/SKILL.md"), "use oskra-mcp");
    EXPECT_NE(log().find("[oskra-desktop] plugin installed at " + plugin().string() + "\n"), std::string::npos);

    // Installing again replaces the whole folder, so a file added in between disappears.
    test::write_file(plugin() / "added.txt", "x");
    ASSERT_TRUE(call("set_agent_plugin", {{"install", true}}));
    EXPECT_FALSE(fs::exists(plugin() / "added.txt"));

    r = call("set_agent_plugin", {{"install", false}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["pluginInstalled"], false);
    EXPECT_FALSE(fs::exists(plugin()));
    // Removing when nothing is installed still succeeds.
    r = call("set_agent_plugin", {{"install", false}});
    ASSERT_TRUE(r);
    EXPECT_NE(log().find("[oskra-desktop] plugin removed\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(pairing()));  // the plugin commands leave the pairing alone
}

TEST_F(AgentCommands, PluginInstallNeverTouchesAForeignFolder) {
    stage_plugin();
    // A folder with foreign content, and then a plain file at the same path: both install and
    // remove refuse, and the content is unchanged.
    const std::string refusal = plugin().string() + " already exists and was not written by Oskra; not touching it";
    test::write_file(plugin() / "theirs.md", "theirs");
    EXPECT_EQ(call("set_agent_plugin", {{"install", true}}).error(), refusal);
    EXPECT_EQ(call("set_agent_plugin", {{"install", false}}).error(),
              plugin().string() + " was not written by Oskra; not removing it");
    EXPECT_EQ(test::slurp(plugin() / "theirs.md"), "theirs");

    fs::remove_all(plugin());
    test::write_file(plugin(), "plain file");
    EXPECT_EQ(call("set_agent_plugin", {{"install", true}}).error(), refusal);
    EXPECT_EQ(test::slurp(plugin()), "plain file");
}

// A stand-in for the running service: a child attached to the shared state as the supervisor
// attaches it, so that the commands' restart reaches it the way it reaches the real one.
class StandInService {
public:
    // The forked child waits in pause() until a signal arrives. The parent registers it with
    // sidecar.service using a pidfd from pidfd_open, and keeps the generation that detach needs.
    explicit StandInService(Sidecar& sidecar) : m_sidecar(sidecar) {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::pause();
            ::_exit(0);
        }
        m_generation = sidecar.service.attach(m_pid, static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0)));
    }
    // Kills and reaps a child that was not reaped yet, so no process outlives its block, then
    // detaches by generation.
    ~StandInService() {
        if (!m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_sidecar.service.detach(m_generation);
    }
    // The signal that ended it, or 0 when it is still running after `patience_ms`. The signal is
    // sent before the command returns, so a short wait is enough to tell that none came.
    int ended_by(int patience_ms = 3000) {
        // Polls every 5 ms: a patience of 3000 gives 600 tries, and 200 gives 40. A normal exit
        // returns -1, so only a signal gives a positive result.
        for (int i = 0; i < patience_ms / 5; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
            }
            ::usleep(5000);
        }
        return 0;
    }

private:
    Sidecar& m_sidecar;
    pid_t m_pid = -1;
    std::uint64_t m_generation = 0;
    bool m_reaped = false;
};

TEST_F(AgentCommands, ChangesThatReachTheServiceRestartIt) {
    {
        StandInService service(*sidecar);
        ASSERT_TRUE(call("set_agent_option", {{"key", "promptGuard"}, {"value", "warn"}}));
        EXPECT_EQ(service.ended_by(200), 0) << "with the surface off an option does not restart the service";
    }
    {
        StandInService service(*sidecar);
        ASSERT_TRUE(call("set_agent_enabled", {{"enabled", true}}));
        EXPECT_EQ(service.ended_by(), SIGTERM);
    }
    {
        StandInService service(*sidecar);
        ASSERT_TRUE(call("set_agent_option", {{"key", "unmaskMode"}, {"value", "receipt"}}));
        EXPECT_EQ(service.ended_by(), SIGTERM);
    }
    {
        StandInService service(*sidecar);
        ASSERT_TRUE(call("set_agent_plugin", {{"install", false}}));
        ASSERT_TRUE(call("agent_status"));
        EXPECT_EQ(service.ended_by(200), 0) << "the plugin and status commands leave the service alone";
    }
    {
        StandInService service(*sidecar);
        // The surface is on here, so the option would reach the pairing file; the directory makes
        // that write fail before any restart.
        fs::remove(pairing());
        fs::create_directory(pairing());
        EXPECT_FALSE(call("set_agent_option", {{"key", "unmaskMode"}, {"value", "full"}}));
        EXPECT_EQ(service.ended_by(200), 0) << "a pairing file that cannot be written leaves the old service running";
    }
    {
        StandInService service(*sidecar);
        ASSERT_TRUE(call("set_agent_enabled", {{"enabled", false}}));
        EXPECT_EQ(service.ended_by(), SIGTERM);
    }
}

// At startup the string "true" does not count as on, so the stale pairing file is removed and
// nothing is logged. The JSON value true writes the file owner-only and logs the path.
TEST_F(AgentCommands, StartPairsWhileTheSurfaceIsOnAndRemovesAStaleFileOtherwise) {
    test::write_file(pairing(), "stale");
    update_setting(data.str(), "agentSurface", "true");  // not the JSON value true
    pair_agent_surface(*sidecar);
    EXPECT_FALSE(fs::exists(pairing()));
    EXPECT_EQ(log(), "");

    update_setting(data.str(), "agentSurface", true);
    pair_agent_surface(*sidecar);
    EXPECT_EQ(mode_bits(pairing()), 0600u);
    EXPECT_EQ(log(), "[oskra-desktop] agent surface paired at " + pairing().string() + "\n");

    fs::remove(pairing());
    // The folder is empty after the previous line, so it can be removed and replaced by a plain
    // file that blocks the next pairing, which is then logged as FAILED.
    fs::remove(home / ".oskra");
    test::write_file(home / ".oskra", "in the way");
    pair_agent_surface(*sidecar);
    EXPECT_NE(log().find("[oskra-desktop] agent surface pairing FAILED: cannot create " + (home / ".oskra").string() +
                         ": File exists (os error 17)\n"),
              std::string::npos);
}

}  // namespace
}  // namespace oskra
