#pragma once
// The local usage log <data>/usage.jsonl and, in developer mode, <data>/dev-trace.jsonl: one
// compact JSON value a line, appended and never rewritten. Usage rows carry no document text;
// trace rows do, which is why they are only written when the user turned developer mode on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace oskra {

inline constexpr const char* kUsageFileName = "usage.jsonl";
inline constexpr const char* kTraceFileName = "dev-trace.jsonl";

// A JSON number written without fraction or exponent, from 0 to 2^64 - 1; nothing else is a count.
std::optional<std::uint64_t> whole_number(const nlohmann::json& value);

// Stamps and appends the page's row; the trace row only in developer mode. Never fails.
void record_event(const std::string& data_dir, nlohmann::json metrics, std::optional<nlohmann::json> trace);

// The tally of the log's text (nullopt: no readable log) at the given time.
nlohmann::json tally_protection(std::optional<std::string_view> log_text, std::uint64_t now_ms, std::string log_path);

// Reads <data>/usage.jsonl and tallies it now.
nlohmann::json protection_stats(const std::string& data_dir);

}  // namespace oskra
