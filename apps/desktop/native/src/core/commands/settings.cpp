#include <fmt/format.h>

#include "core/commands/groups.hpp"
#include "core/log/log.hpp"
#include "core/service/intensity.hpp"
#include "core/service/presence.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

namespace {

bool stored_bool(const json& settings, const char* key) {
    auto it = settings.find(key);
    return it != settings.end() && it->is_boolean() && it->get<bool>();
}

bool is_update_mode(const std::string& mode) {
    return mode == "daily" || mode == "weekly" || mode == "launch" || mode == "never";
}

Result<json> get_settings(CommandContext& ctx, const Args&) {
    const std::string dir = ctx.sidecar->dir();
    const std::string lite = ctx.sidecar->lite();
    const json settings = load_settings(dir);
    json view = json::object();
    // What is really in force, not the stored wish: no key means no mapping store.
    view["persistMappings"] = ctx.sidecar->persist().has_value();
    view["devMode"] = stored_bool(settings, "devMode");
    view["countries"] = load_countries_setting(dir);
    view["intensity"] = load_intensity_setting(dir);
    view["effectiveIntensity"] = effective_intensity(dir, lite);
    view["liteReady"] = lite_present(lite);
    view["fullReady"] = model_present(dir);
    view["pfReady"] = pf_present(dir);
    view["menubarOnly"] = stored_bool(settings, "menubarOnly");
    auto it = settings.find("updateCheck");
    view["updateCheck"] =
        it != settings.end() && it->is_string() && is_update_mode(it->get<std::string>()) ? it->get<std::string>() : "launch";
    return view;
}

Result<json> set_dev_mode(CommandContext& ctx, const Args& args) {
    const bool enabled = args.boolean("enabled");
    const std::string dir = ctx.sidecar->dir();
    update_setting(dir, "devMode", enabled);
    log_line(dir, fmt::format("[oskra-desktop] developer mode set to {}", enabled));
    return nullptr;
}

Result<json> set_menubar_only(CommandContext& ctx, const Args& args) {
    const bool enabled = args.boolean("enabled");
    const std::string dir = ctx.sidecar->dir();
    update_setting(dir, "menubarOnly", enabled);
    if (ctx.app) {
        ctx.app->set_menubar_only(enabled);
        if (enabled) ctx.app->show_main_window();
    }
    log_line(dir, fmt::format("[oskra-desktop] menu-bar-only presence set to {}", enabled));
    return nullptr;
}

Result<json> set_update_check(CommandContext& ctx, const Args& args) {
    const std::string mode = args.text("mode");
    if (!is_update_mode(mode)) return fail(fmt::format("unknown update-check mode: {}", mode));
    update_setting(ctx.sidecar->dir(), "updateCheck", mode);
    return nullptr;
}

}  // namespace

void register_settings_commands(Registry& registry) {
    registry.add({"get_settings", Runs::Sync, {}, get_settings});
    registry.add({"set_dev_mode", Runs::Sync, {{"enabled", ArgType::Boolean}}, set_dev_mode});
    registry.add({"set_menubar_only", Runs::Sync, {{"enabled", ArgType::Boolean}}, set_menubar_only});
    registry.add({"set_update_check", Runs::Sync, {{"mode", ArgType::Text}}, set_update_check});
}

}  // namespace oskra
