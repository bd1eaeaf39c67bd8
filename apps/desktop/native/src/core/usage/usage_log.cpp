/*
 * Keeps the append-only usage log and tallies it for the page. record_event stamps a page row with
 * version, time, install id, app version and OS, then appends it; a trace row is appended only in
 * developer mode. protection_stats reads the usage file and passes its text to tally_protection,
 * which adds up successful mask rows into counts of texts, files and found items by type. It also
 * reports the first and last timestamps and the items found in the last seven days.
 */
#include "core/usage/usage_log.hpp"

#include <filesystem>
#include <map>

#include "base/codec/json_text.hpp"
#include "base/fs/read_file.hpp"
#include "base/text/utf8.hpp"
#include "core/clock.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/settings/settings.hpp"

namespace oskra {

namespace {

using json = nlohmann::json;

// Seven days in milliseconds: 7 × 24 × 3600 × 1000 = 604,800,000.
constexpr std::uint64_t kWeekMs = 604'800'000;

std::string file_in(const std::string& dir, const char* name) { return data_path(dir, name); }

// nullopt both when the key is absent and when its value is not a whole number.
std::optional<std::uint64_t> whole(const json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? std::nullopt : whole_number(*it);
}

}  // namespace

std::optional<std::uint64_t> whole_number(const json& v) {
    // Negative integers and any number with a fraction are rejected, so -1 and 2.0 are not counts.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return v.get<std::uint64_t>();
    return std::nullopt;
}

void record_event(const std::string& data_dir, json metrics, std::optional<json> trace) {
    // A value that is not an object is appended as it is, without stamps.
    if (metrics.is_object()) {
        metrics["v"] = 1;
        metrics["ts"] = unix_millis();
        metrics["installId"] = install_id(data_dir);
        metrics["appVersion"] = OSKRA_VERSION;
        metrics["os"] = "linux";
    }
    append_line(file_in(data_dir, kUsageFileName), compact_json(metrics));

    // Settings are read on every call, so turning developer mode on or off takes effect from the
    // next event.
    if (!trace || trace->is_null() || !load_settings_record(data_dir).dev_mode) return;
    if (trace->is_object()) {
        (*trace)["v"] = 1;
        (*trace)["ts"] = unix_millis();
    }
    append_line(file_in(data_dir, kTraceFileName), compact_json(*trace));
}

json tally_protection(std::optional<std::string_view> log_text, std::uint64_t now_ms, std::string log_path) {
    // Clamped at zero so an early clock cannot wrap: now_ms = 1000 gives cutoff 0, and every
    // stamped row counts as this week.
    const std::uint64_t cutoff = now_ms >= kWeekMs ? now_ms - kWeekMs : 0;
    std::uint64_t texts = 0, files = 0, week = 0;
    std::optional<std::uint64_t> first_ts, last_ts;
    std::map<std::string, std::uint64_t> by_type;

    // One invalid byte anywhere makes the whole log unreadable: an all-zero tally.
    if (log_text && is_valid_utf8(*log_text)) {
        std::string_view rest = *log_text;
        while (!rest.empty()) {
            const auto nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            // A last line with no trailing newline is still tallied; after a final newline the
            // loop ends with nothing left.
            rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
            // Drops the carriage return of a CRLF line ending, but only on lines that ended in a
            // newline.
            if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

            const json row = parse_json_text(line);
            // Blank, malformed or non-object lines are skipped rather than failing the tally.
            if (row.is_discarded() || !row.is_object()) continue;
            auto ok = row.find("ok");
            // Only rows whose "ok" is the boolean true count; failed operations and rows with a
            // missing or non-boolean flag are ignored.
            if (ok == row.end() || !ok->is_boolean() || !ok->get<bool>()) continue;
            auto op_it = row.find("op");
            const std::string op = op_it != row.end() && op_it->is_string() ? op_it->get<std::string>() : "";
            // maskText adds one text and maskFile adds one file. maskFolder adds its "masked"
            // count, or 0 when that is missing. Any other op skips the row entirely, including its
            // timestamp and counts.
            if (op == "maskText") ++texts;
            else if (op == "maskFile") ++files;
            else if (op == "maskFolder") files += whole(row, "masked").value_or(0);
            else continue;

            bool in_week = false;
            // A row with no usable "ts" still adds to the totals but never to the week count.
            if (auto ts = whole(row, "ts")) {
                first_ts = first_ts ? std::min(*first_ts, *ts) : *ts;
                last_ts = last_ts ? std::max(*last_ts, *ts) : *ts;
                in_week = *ts >= cutoff;
            }
            auto counts = row.find("counts");
            if (counts == row.end() || !counts->is_object()) continue;
            for (auto& [type, value] : counts->items()) {
                if (auto n = whole_number(value)) {
                    // Counts that are not whole numbers are skipped; the other types in the same
                    // row still count.
                    by_type[type] += *n;
                    if (in_week) week += *n;
                }
            }
        }
    }

    // total is the sum over byType, so it matches the per-type figures exactly. std::map keeps the
    // types in sorted order.
    std::uint64_t total = 0;
    json by_type_json = json::object();
    for (const auto& [type, n] : by_type) {
        total += n;
        by_type_json[type] = n;
    }
    return {
        {"texts", texts},
        {"files", files},
        {"total", total},
        {"byType", by_type_json},
        {"firstTs", first_ts ? json(*first_ts) : json(nullptr)},
        {"lastTs", first_ts ? json(*last_ts) : json(nullptr)},
        {"week", week},
        {"logPath", std::move(log_path)},
    };
}

json protection_stats(const std::string& data_dir) {
    const std::uint64_t now = unix_millis();
    const std::string path = data_path(data_dir, kUsageFileName);
    const auto text = read_file(path);
    // An unreadable or missing file gives nullopt and so an all-zero tally. The path is reported
    // lossily converted to UTF-8.
    return tally_protection(text ? std::optional<std::string_view>(*text) : std::nullopt, now, utf8_lossy(path));
}

}  // namespace oskra
