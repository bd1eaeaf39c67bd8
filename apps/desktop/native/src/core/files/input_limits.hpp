#pragma once
// The largest inputs the file commands carry to the masking service. The service refuses a
// /mask-file or /burn-file body above 96 MiB and an /unmask body above 32 MiB; a file is checked
// against what fits in such a body before a byte of it is read, so a huge file fails at once
// instead of after being read, encoded and sent whole. The drift check (tools/drift) holds the two
// body limits to the service's route table.
#include <cstddef>

namespace oskra {

inline constexpr std::size_t kMebibyte = 1024 * 1024;
inline constexpr std::size_t kServiceFileBodyLimit = 96 * kMebibyte;
inline constexpr std::size_t kServiceTextBodyLimit = 32 * kMebibyte;
// Room in a body for what it carries besides the file: its name, the mapping id, the policy.
inline constexpr std::size_t kBodyReserve = kMebibyte;

// A document for /mask-file or /burn-file travels as Base64, four bytes for every three.
inline constexpr std::size_t kMaxDocumentBytes = (kServiceFileBodyLimit - kBodyReserve) / 4 * 3;
// A masked text for /unmask travels as a JSON string.
inline constexpr std::size_t kMaxMaskedTextBytes = kServiceTextBodyLimit - kBodyReserve;

}  // namespace oskra
