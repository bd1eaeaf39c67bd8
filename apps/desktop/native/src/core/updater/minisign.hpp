#pragma once
// Minisign signatures (Ed25519 over the BLAKE2b-512 hash of the file, plus a second signature
// that binds the trusted comment to the first), checked with libsodium.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

#include "base/result.hpp"

namespace oskra {

struct MinisignKey {
    std::array<std::uint8_t, 8> id{};
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> key{};
};

struct MinisignSignature {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, crypto_sign_BYTES> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, crypto_sign_BYTES> global_signature{};
};

using FileHash = std::array<std::uint8_t, crypto_generichash_BYTES_MAX>;

// The two-line public-key file; `base64_file` is that file base64-encoded, as the manifest keeps it.
[[nodiscard]] Result<MinisignKey> parse_minisign_key(std::string_view file);
[[nodiscard]] Result<MinisignKey> parse_minisign_key_base64(std::string_view base64_file);
// The four-line .minisig file. Only prehashed signatures are taken: the legacy form signs the
// whole file at once, which would mean holding a whole update in memory.
[[nodiscard]] Result<MinisignSignature> parse_minisign_signature(std::string_view file);

// The key id as minisign prints it (upper-case hex, most significant byte first).
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id);

// Hashes a file as it streams past.
class MinisignHasher {
public:
    MinisignHasher();
    void update(std::span<const std::uint8_t> bytes);
    FileHash finish();

private:
    crypto_generichash_state m_state;
};

[[nodiscard]] Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& sig,
                                           const FileHash& file_hash);

}  // namespace oskra
