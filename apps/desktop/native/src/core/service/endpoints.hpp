#pragma once
// The masking service's endpoints that the program calls, each declared once: the commands name
// them from here, and the contract program lists them for the drift check, which holds them
// against the service's own route table.
#include <array>
#include <string_view>

namespace oskra {

struct ServiceEndpoint {
    std::string_view method;
    std::string_view path;
};

namespace endpoint {

inline constexpr ServiceEndpoint kHealth{"GET", "/health"};
inline constexpr ServiceEndpoint kMask{"POST", "/mask"};
inline constexpr ServiceEndpoint kUnmask{"POST", "/unmask"};
inline constexpr ServiceEndpoint kHandover{"POST", "/handover"};
inline constexpr ServiceEndpoint kMaskFile{"POST", "/mask-file"};
inline constexpr ServiceEndpoint kBurnFile{"POST", "/burn-file"};
inline constexpr ServiceEndpoint kScanHistory{"POST", "/scan-history"};
inline constexpr ServiceEndpoint kSanitizeHistory{"POST", "/sanitize-history"};
inline constexpr ServiceEndpoint kAuditLatest{"POST", "/audit-latest"};
inline constexpr ServiceEndpoint kAuditRotate{"POST", "/audit-rotate"};
inline constexpr ServiceEndpoint kAuditModules{"POST", "/audit-modules"};
inline constexpr ServiceEndpoint kAuditStart{"POST", "/audit-start"};
inline constexpr ServiceEndpoint kAuditJobs{"POST", "/audit-jobs"};
inline constexpr ServiceEndpoint kAuditCancel{"POST", "/audit-cancel"};
inline constexpr ServiceEndpoint kAuditRuns{"POST", "/audit-runs"};
inline constexpr ServiceEndpoint kAuditRun{"POST", "/audit-run"};

inline constexpr std::array kAll{
    kHealth,      kMask,        kUnmask,       kHandover,   kMaskFile,  kBurnFile,    kScanHistory, kSanitizeHistory,
    kAuditLatest, kAuditRotate, kAuditModules, kAuditStart, kAuditJobs, kAuditCancel, kAuditRuns,   kAuditRun};

}  // namespace endpoint

}  // namespace oskra
