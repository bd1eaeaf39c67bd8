/*
 * Commands that read and change the stored settings, each registered under its name as a
 * synchronous command. get_settings reloads the settings record from the data folder on every call
 * and puts the stored choices beside what is really in force: the mapping store, the effective
 * intensity and whether each model is present. Each setter writes one key with update_setting and
 * answers null; set_menubar_only also changes the running shell when one is attached.
 */
#include <fmt/format.h>

#include "core/commands/groups.hpp"
#include "core/log/log.hpp"
#include "core/service/intensity.hpp"
#include "core/service/presence.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

namespace {

// The record is reloaded on every call, so a change made by a setter shows here at once; the
// readiness flags and effectiveIntensity are checked on disk now and are not kept in the record.
[[nodiscard]] Result<json> get_settings(CommandContext& ctx, const Args&) {
    const std::string dir = ctx.sidecar->dir();
    const std::string lite = ctx.sidecar->lite();
    const SettingsRecord settings = load_settings_record(dir);
    json view = json::object();
    // What is really in force, not the stored wish: no key means no mapping store.
    view["persistMappings"] = ctx.sidecar->persist().has_value();
    view["devMode"] = settings.dev_mode;
    view["countries"] = settings.countries;
    view["intensity"] = settings.intensity;
    view["effectiveIntensity"] = intensity_name(effective_intensity(dir, lite));
    view["liteReady"] = lite_present(lite);
    view["fullReady"] = model_present(dir);
    view["pfReady"] = pf_present(dir);
    view["menubarOnly"] = settings.menubar_only;
    view["updateCheck"] = settings.update_check;
    return view;
}

[[nodiscard]] Result<json> set_dev_mode(CommandContext& ctx, const Args& args) {
    const bool enabled = args.boolean("enabled");
    const std::string dir = ctx.sidecar->dir();
    update_setting(dir, settings_key::kDevMode, enabled);
    log_line(dir, fmt::format("[oskra-desktop] developer mode set to {}", enabled));
    return nullptr;
}

[[nodiscard]] Result<json> set_menubar_only(CommandContext& ctx, const Args& args) {
    const bool enabled = args.boolean("enabled");
    const std::string dir = ctx.sidecar->dir();
    update_setting(dir, settings_key::kMenubarOnly, enabled);
    // The choice is stored even with no shell attached; only when one is attached does the live
    // tray behaviour change, and turning the mode on also brings the main window up.
    if (ctx.app) {
        ctx.app->set_menubar_only(enabled);
        if (enabled) ctx.app->show_main_window();
    }
    log_line(dir, fmt::format("[oskra-desktop] menu-bar-only presence set to {}", enabled));
    return nullptr;
}

[[nodiscard]] Result<json> set_update_check(CommandContext& ctx, const Args& args) {
    const std::string mode = args.text("mode");
    // The mode is checked before anything is written, so an unknown mode leaves the stored value
    // as it was and fails with the mode it was given.
    if (!is_update_check_mode(mode)) return fail(fmt::format("unknown update-check mode: {}", mode));
    update_setting(ctx.sidecar->dir(), settings_key::kUpdateCheck, mode);
    return nullptr;
}

}  // namespace

// Each entry gives the command's name, how it runs, the arguments its handler reads by type from
// Args, and the handler; get_settings declares none.
void register_settings_commands(Registry& registry) {
    registry.add({"get_settings", Runs::Sync, {}, get_settings});
    registry.add({"set_dev_mode", Runs::Sync, {{"enabled", ArgType::Boolean}}, set_dev_mode});
    registry.add({"set_menubar_only", Runs::Sync, {{"enabled", ArgType::Boolean}}, set_menubar_only});
    registry.add({"set_update_check", Runs::Sync, {{"mode", ArgType::Text}}, set_update_check});
}

}  // namespace oskra
