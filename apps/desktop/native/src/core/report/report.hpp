#pragma once
// The usage report folder and the protection receipt: the local records written out to a folder
// that the user picks. Counts, timings and names only; no document text, no token.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace oskra {

inline constexpr const char* kReportMetaName = "oskra-meta.json";
inline constexpr const char* kReceiptName = "oskra-protection-receipt.md";

// Metadata, usage log and application log, and the developer trace only when asked for, each copy
// made anonymous (anonymous.hpp). Nothing is written through a link at the destination: a copy
// that cannot be put in place is named in `skipped` with the reason, for the page to tell the user.
[[nodiscard]] Result<nlohmann::json> export_report(const std::string& data_dir, const std::string& dest,
                                                   bool include_traces);
// The receipt built from the tally the page painted; only its four counts are read.
[[nodiscard]] Result<nlohmann::json> export_receipt(const std::string& data_dir, const std::string& dest,
                                                    const nlohmann::json& stats);

std::string report_meta(std::string_view install_id, std::uint64_t exported_ms, bool dev_mode, bool traces_included);
std::string receipt_text(std::string_view install_id, const nlohmann::json& stats, std::string_view usage_log_path);

}  // namespace oskra
