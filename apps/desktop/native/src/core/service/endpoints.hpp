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

inline constexpr ServiceEndpoint health{"GET", "/health"};
inline constexpr ServiceEndpoint mask{"POST", "/mask"};
inline constexpr ServiceEndpoint unmask{"POST", "/unmask"};
inline constexpr ServiceEndpoint mask_file{"POST", "/mask-file"};
inline constexpr ServiceEndpoint burn_file{"POST", "/burn-file"};
inline constexpr ServiceEndpoint scan_history{"POST", "/scan-history"};
inline constexpr ServiceEndpoint sanitize_history{"POST", "/sanitize-history"};
inline constexpr ServiceEndpoint audit_latest{"POST", "/audit-latest"};
inline constexpr ServiceEndpoint audit_rotate{"POST", "/audit-rotate"};
inline constexpr ServiceEndpoint audit_modules{"POST", "/audit-modules"};
inline constexpr ServiceEndpoint audit_start{"POST", "/audit-start"};
inline constexpr ServiceEndpoint audit_jobs{"POST", "/audit-jobs"};
inline constexpr ServiceEndpoint audit_cancel{"POST", "/audit-cancel"};
inline constexpr ServiceEndpoint audit_runs{"POST", "/audit-runs"};
inline constexpr ServiceEndpoint audit_run{"POST", "/audit-run"};

inline constexpr std::array all{health,           mask,         unmask,       mask_file,     burn_file,   scan_history,
                                sanitize_history, audit_latest, audit_rotate, audit_modules, audit_start, audit_jobs,
                                audit_cancel,     audit_runs,   audit_run};

}  // namespace endpoint

}  // namespace oskra
