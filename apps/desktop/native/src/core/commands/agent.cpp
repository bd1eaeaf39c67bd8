// The agent surface's commands: the pairing card, the status, the switch, the options and the
// plugin. All synchronous; each change answers with the status as it stands afterwards.
#include <sys/stat.h>

#include <fmt/format.h>

#include "agent/agent.hpp"
#include "base/text/utf8.hpp"
#include "core/agent_surface/status.hpp"
#include "core/commands/groups.hpp"
#include "core/log/log.hpp"
#include "core/service/restart.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

namespace {

[[nodiscard]] Result<json> get_pairing(CommandContext& ctx, const Args&) {
    json pairing = json::object();
    pairing["token"] = ctx.sidecar->bridge_token;
    pairing["url"] = fmt::format("http://127.0.0.1:{}", ctx.sidecar->port);
    return pairing;
}

[[nodiscard]] Result<json> agent_status(CommandContext& ctx, const Args&) {
    return agent_status_json(*ctx.sidecar, ctx.app);
}

[[nodiscard]] Result<json> set_agent_enabled(CommandContext& ctx, const Args& args) {
    Sidecar& sidecar = *ctx.sidecar;
    const bool enabled = args.boolean("enabled");
    const std::string dir = sidecar.dir();
    // Stored first: a pairing file that cannot be written leaves the wish on, and the next start
    // tries again.
    update_setting(dir, settings_key::kAgentSurface, enabled);
    if (enabled) {
        auto written = agent::write(sidecar.port, sidecar.agent_token, load_settings(dir));
        if (!written) return fail(written.error());
    } else {
        agent::remove();
        if (auto removed = agent::remove_plugin(); !removed)
            log_line(dir, fmt::format("[oskra-desktop] plugin removal skipped: {}", removed.error()));
    }
    // The service reads the agent options only at start: a new environment, then a restart.
    apply_and_restart(sidecar);
    log_line(dir, fmt::format("[oskra-desktop] agent surface set to {}", enabled));
    return agent_status_json(sidecar, ctx.app);
}

[[nodiscard]] Result<json> set_agent_option(CommandContext& ctx, const Args& args) {
    Sidecar& sidecar = *ctx.sidecar;
    const std::string key = args.text("key");
    const json value = args.any("value");
    const std::string dir = sidecar.dir();
    const std::string word = value.is_string() ? value.get<std::string>() : std::string();

    if (key == "unmaskMode") {
        if (word != "full" && word != "receipt" && word != "local")
            return fail(fmt::format("invalid unmask mode: {}", word));
        update_setting(dir, settings_key::kAgentUnmaskMode, word);
    } else if (key == "promptGuard") {
        if (word != "off" && word != "warn" && word != "block")
            return fail(fmt::format("invalid prompt guard: {}", word));
        update_setting(dir, settings_key::kAgentPromptGuard, word);
    } else if (key == "ignore") {
        if (!value.is_array()) return fail("ignore must be an array of glob patterns");
        update_setting(dir, settings_key::kAgentIgnore, value);
    } else {
        return fail(fmt::format("unknown agent option: {}", key));
    }

    // What the file holds now, not the value in hand: a write that failed shows here.
    const json settings = load_settings(dir);
    if (read_settings(settings).agent_surface) {
        auto written = agent::write(sidecar.port, sidecar.agent_token, settings);
        if (!written) return fail(written.error());
        apply_and_restart(sidecar);
    }
    return agent_status_json(sidecar, ctx.app);
}

[[nodiscard]] Result<json> set_agent_plugin(CommandContext& ctx, const Args& args) {
    Sidecar& sidecar = *ctx.sidecar;
    const bool install = args.boolean("install");
    const std::string dir = sidecar.dir();

    if (!install) {
        if (auto removed = agent::remove_plugin(); !removed) return fail(removed.error());
        log_line(dir, "[oskra-desktop] plugin removed");
        return agent_status_json(sidecar, ctx.app);
    }

    const auto source = agent::plugin_source(ctx.app ? ctx.app->resource_dir() : std::nullopt);
    if (!source) return fail("This build has no bundled plugin (dev builds do not stage one).");
    const auto target = agent::plugin_dir();
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && !agent::is_ours(target))
        return fail(fmt::format("{} already exists and was not written by Oskra; not touching it", path_text(target)));
    // A fresh copy, so that nothing of an older version lingers; whatever cannot be removed is
    // copied over.
    (void)agent::remove_tree(target);
    if (auto copied = agent::copy_tree(*source, target); !copied)
        return fail(fmt::format("cannot install to {}: {}", path_text(target), copied.error()));
    log_line(dir, fmt::format("[oskra-desktop] plugin installed at {}", path_text(target)));
    return agent_status_json(sidecar, ctx.app);
}

}  // namespace

void register_agent_commands(Registry& registry) {
    registry.add({"get_pairing", Runs::Sync, {}, get_pairing});
    registry.add({"agent_status", Runs::Sync, {}, agent_status});
    registry.add({"set_agent_enabled", Runs::Sync, {{"enabled", ArgType::Boolean}}, set_agent_enabled});
    registry.add({"set_agent_option", Runs::Sync, {{"key", ArgType::Text}, {"value", ArgType::Any}}, set_agent_option});
    registry.add({"set_agent_plugin", Runs::Sync, {{"install", ArgType::Boolean}}, set_agent_plugin});
}

}  // namespace oskra
