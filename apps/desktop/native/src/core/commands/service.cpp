// Commands that talk to the masking service or change how it runs.
#include <mutex>

#include <fmt/format.h>

#include "base/text/debug_quote.hpp"
#include "core/commands/groups.hpp"
#include "core/commands/replies.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/service/country_codes.hpp"
#include "core/service/environment.hpp"
#include "core/service/intensity.hpp"
#include "core/service/loopback.hpp"
#include "core/service/presence.hpp"
#include "core/service/restart.hpp"
#include "core/settings/settings.hpp"
#include "core/store/secret_store.hpp"

namespace oskra {
namespace {

// One line of printable ASCII: a full name, a Spanish tax id with a valid check letter, an e-mail
// address and a Spanish phone number, so every detection tier finds something.
constexpr std::string_view kSelfTestSample =
    "Lucia Garcia Lopez, NIF 12345678Z, lucia.garcia@correo.es, +34 612 345 678";

// Each item goes through debug_quote, joined by ", " inside brackets; an empty list gives "[]".
std::string debug_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += debug_quote(items[i]);
    }
    return out + "]";
}

// A code as an error names it: a long one is damage, not something anyone needs to read whole.
std::string shown_code(std::string_view code) {
    // The cut is by bytes, so a code of 20 bytes shows its first 16 followed by "..." and may
    // split a multi-byte character.
    constexpr std::size_t kShown = 16;
    return code.size() <= kShown ? debug_quote(code) : debug_quote(code.substr(0, kShown)) + "...";
}

std::string mapping_store_path(const std::string& data_dir) { return data_path(data_dir, "mappings.enc"); }

[[nodiscard]] Result<json> status(CommandContext& ctx, const Args&) {
    Sidecar& sidecar = *ctx.sidecar;
    // Ready means only that the sidecar holds a service token; the tier comes separately from a
    // health probe of the sidecar's port.
    const bool ready = sidecar.service_token().has_value();
    const ServiceHealth health = service_health(sidecar.port);
    const std::string& tier = health.tier;
    const std::string data_dir = sidecar.dir();
    const bool model = model_present(data_dir);
    // Installed is true when the model is on disk locally, or when the service already reports the
    // "full" tier even without it.
    const bool installed = model || tier == "full";
    log_line(data_dir, fmt::format("[oskra-desktop] status: ready={} tier={} model_present={} installed={}", ready,
                                   debug_quote(tier), model, installed));
    const std::string lite_dir = sidecar.lite();
    json result{
        {"ready", ready},
        {"tier", tier},
        {"modelInstalled", installed},
        {"intensity", load_intensity_setting(data_dir)},
        {"effectiveIntensity", intensity_name(effective_intensity(data_dir, lite_dir))},
        {"liteReady", lite_present(lite_dir)},
        // OCR comes with the document model's download; when that stage failed the engine row
        // offers the download again.
        {"ocrInstalled", ocr_present(data_dir)},
    };
    if (model_damage(data_dir)) result["modelDamaged"] = true;
    // Only while something is wrong: a start that keeps failing, else what the service says
    // keeps it from working, so the page can tell the user why nothing gets masked.
    std::string problem = sidecar.start_failure().value_or(health.problem);
    if (!problem.empty()) result["problem"] = std::move(problem);
    return result;
}

// Optional arguments are forwarded only when given, developer mode adds includeSpans, and the
// service reply goes back to the page unchanged.
[[nodiscard]] Result<json> mask(CommandContext& ctx, const Args& args) {
    json body{{"text", args.text("text")}};
    if (args.has("mappingId")) body["mappingId"] = args.text("mappingId");
    if (args.has("policy")) body["policy"] = args.any("policy");
    if (load_dev_mode(ctx.sidecar->dir())) body["includeSpans"] = true;
    return post_json(*ctx.sidecar, endpoint::kMask, body);
}

[[nodiscard]] Result<json> unmask(CommandContext& ctx, const Args& args) {
    const std::string text = args.text("text");
    const std::string mapping_id = args.text("mappingId");
    const json reply =
        OSKRA_TRY(post_json(*ctx.sidecar, endpoint::kUnmask, json{{"text", text}, {"mappingId", mapping_id}}));
    json result = restore_result(reply);
    // restore_result always sets "text" to a string, so get_ref does not throw, and the reference
    // stays valid because result is not changed before it is returned.
    const std::string& restored = result["text"].get_ref<const std::string&>();
    // The line records only lengths and token counts, never the input or output text.
    log_line(
        ctx.sidecar->dir(),
        fmt::format("[oskra-desktop] unmask mappingId={} in_len={} in_glyphs={} out_len={} out_glyphs={}",
                    debug_quote(mapping_id), text.size(), glyph_count(text), restored.size(), glyph_count(restored)));
    return result;
}

[[nodiscard]] Result<json> self_test(CommandContext& ctx, const Args&) {
    const json reply = OSKRA_TRY(post_json(*ctx.sidecar, endpoint::kMask, json{{"text", kSelfTestSample}}));
    const std::string masked = reply_text(reply);
    std::uint64_t found = 0;
    if (reply.is_object()) {
        // Counts that are non-negative integers, signed or unsigned, are summed, and anything else
        // is skipped. For example, {"name": 1, "email": 2} gives found 3 and ok true.
        if (auto counts = reply.find("counts"); counts != reply.end() && counts->is_object()) {
            for (const json& n : *counts)
                if (n.is_number_unsigned()) found += n.get<std::uint64_t>();
                else if (n.is_number_integer() && n.get<std::int64_t>() >= 0) found += n.get<std::uint64_t>();
        }
    }
    return json{{"ok", found > 0},
                {"sample", kSelfTestSample},
                {"masked", masked},
                {"found", found},
                {"port", ctx.sidecar->port}};
}

[[nodiscard]] Result<json> set_persist(CommandContext& ctx, const Args& args) {
    // Async commands run side by side: without this, an "on" still waiting on the keyring could
    // finish after a later "off" and leave the store switched on while the setting says off.
    static std::mutex persist_lock;
    // The lock is held until return, so one call's setting write, key fetch and restart all finish
    // before the next call starts.
    std::lock_guard lock(persist_lock);
    Sidecar& sidecar = *ctx.sidecar;
    const bool enabled = args.boolean("enabled");
    const std::string data_dir = sidecar.dir();
    update_setting(data_dir, settings_key::kPersistMappings, enabled);
    const std::string store = mapping_store_path(data_dir);
    // Turning persistence on takes the key from the keychain, gives the sidecar the store path and
    // key, and restarts the service.
    if (enabled) {
        Result<std::string> key = get_or_create_key();
        if (!key) return fail(fmt::format("keychain unavailable: {}", key.error()));
        sidecar.set_persist(PersistPair{store, std::move(*key)});
        apply_and_restart(sidecar);
    } else {
        // Turning persistence off clears the sidecar's persist pair, deletes the store file,
        // rebuilds the environment, and restarts with the store wiped, in that order.
        sidecar.set_persist(std::nullopt);
        std::remove(store.c_str());
        recompose_env(sidecar);
        restart_service_wiping(sidecar, store);
    }
    log_line(data_dir, fmt::format("[oskra-desktop] persistence set to {}", enabled));
    return json(nullptr);
}

[[nodiscard]] Result<json> set_countries(CommandContext& ctx, const Args& args) {
    // Every code is checked before the count, so an invalid code is reported even when the list is
    // too long; an empty list passes and is stored.
    const std::vector<std::string> countries = args.texts("countries");
    for (const std::string& code : countries)
        if (!is_country_code(code)) return fail(fmt::format("invalid country code: {}", shown_code(code)));
    if (countries.size() > kMaxCountries)
        return fail(fmt::format("too many countries: {} (at most {})", countries.size(), kMaxCountries));
    const std::string data_dir = ctx.sidecar->dir();
    update_setting(data_dir, settings_key::kCountries, json(countries));
    apply_and_restart(*ctx.sidecar);
    log_line(data_dir, fmt::format("[oskra-desktop] countries set to {}", debug_list(countries)));
    return json(nullptr);
}

[[nodiscard]] Result<json> set_intensity(CommandContext& ctx, const Args& args) {
    const std::string level = args.text("level");
    // The error echoes the level in full, and on success the raw text is stored, not the parsed
    // value.
    if (!parse_intensity(level)) return fail(fmt::format("invalid intensity: {}", level));
    const std::string data_dir = ctx.sidecar->dir();
    update_setting(data_dir, settings_key::kIntensity, level);
    apply_and_restart(*ctx.sidecar);
    log_line(data_dir, fmt::format("[oskra-desktop] intensity set to {}", level));
    return json(nullptr);
}

}  // namespace

// All service commands run async. mappingId is optional for mask but required for unmask, and
// set_persist shares its lock across concurrent calls.
void register_service_commands(Registry& registry) {
    registry.add({"status", Runs::Async, {}, status});
    registry.add({"mask",
                  Runs::Async,
                  {{"text", ArgType::Text},
                   {"mappingId", ArgType::Text, Presence::Optional},
                   {"policy", ArgType::Any, Presence::Optional}},
                  mask});
    registry.add({"unmask", Runs::Async, {{"text", ArgType::Text}, {"mappingId", ArgType::Text}}, unmask});
    registry.add({"self_test", Runs::Async, {}, self_test});
    registry.add({"set_persist", Runs::Async, {{"enabled", ArgType::Boolean}}, set_persist});
    registry.add({"set_countries", Runs::Async, {{"countries", ArgType::TextList}}, set_countries});
    registry.add({"set_intensity", Runs::Async, {{"level", ArgType::Text}}, set_intensity});
}

}  // namespace oskra
