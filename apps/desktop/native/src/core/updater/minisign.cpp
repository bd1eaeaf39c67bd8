/*
 * Reads minisign public-key and signature files and checks a streamed file against them. The
 * parsers split the text into lines, base64-decode the key or signature line, check its length and
 * algorithm tag, and copy the id and key bytes out. MinisignHasher builds the BLAKE2b-512 hash
 * piece by piece while the file arrives. verify_minisign then checks the key id, then the Ed25519
 * signature over that hash, then the global signature that binds the trusted comment. libsodium is
 * initialised once, before the first hash or check.
 */
#include "core/updater/minisign.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/codec/base64.hpp"

namespace oskra {

namespace {

// Prefixes required on the first line, and on the third line of a signature file.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// call_once makes concurrent first callers wait for a single sodium_init, which libsodium needs
// before any other call.
void ensure_sodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort();  // no usable random source or CPU support: nothing is safe
    });
}

// Splits on '\n' and drops a trailing '\r', so CRLF files parse; a final newline adds no empty
// line, because the loop ends once the text is used up. "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (eol == std::string_view::npos) break;
        text.remove_prefix(eol + 1);
    }
    return lines;
}

// nullopt on invalid base64; length checks are left to the callers.
std::optional<std::vector<std::uint8_t>> decode(std::string_view b64) {
    const Result<std::string> bytes = base64_decode(b64);
    if (!bytes) return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

// The id is kept in file order and printed from the last byte to the first: bytes 01 02 … 08 print
// as "0807060504030201".
std::string minisign_key_id_text(const std::array<std::uint8_t, 8>& id) {
    std::string out;
    for (size_t i = id.size(); i-- > 0;) out += fmt::format("{:02X}", id[i]);
    return out;
}

// The decoded second line is the 2-byte tag "Ed", the 8-byte key id, then the public key, 42 bytes
// in all; lines after the second are ignored.
[[nodiscard]] Result<MinisignKey> parse_minisign_key(std::string_view file) {
    auto lines = lines_of(file);
    if (lines.size() < 2 || !lines[0].starts_with(kUntrusted))
        return fail("the update key is not a minisign public key");
    auto bytes = decode(lines[1]);
    if (!bytes || bytes->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return fail("the update key is not a minisign public key");
    MinisignKey key;
    std::copy_n(bytes->begin() + 2, 8, key.id.begin());
    std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

// The outer base64 decodes to the text of the two-line key file, which is then parsed as usual.
[[nodiscard]] Result<MinisignKey> parse_minisign_key_base64(std::string_view base64_file) {
    auto file = decode(base64_file);
    if (!file) return fail("the update key is not a minisign public key");
    return parse_minisign_key(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

// Layout: untrusted comment, base64 of tag + key id + signature (74 bytes), trusted comment,
// base64 of the 64-byte global signature.
[[nodiscard]] Result<MinisignSignature> parse_minisign_signature(std::string_view file) {
    auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
        return fail("the update signature is not a minisign signature");
    auto sig = decode(lines[1]);
    auto global = decode(lines[3]);
    if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
        return fail("the update signature is not a minisign signature");
    // "ED" marks the prehashed form; the legacy "Ed" gets its own refusal text, and any other tag
    // a generic one.
    if ((*sig)[0] != 'E' || (*sig)[1] != 'D') {
        if ((*sig)[0] == 'E' && (*sig)[1] == 'd')
            return fail("the update signature is of the legacy kind, which is not accepted");
        return fail("the update signature uses an unknown algorithm");
    }
    MinisignSignature out;
    std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
    std::copy_n(sig->begin() + 10, out.signature.size(), out.signature.begin());
    // The comment is kept byte for byte after the prefix, because the global signature covers its
    // exact bytes.
    out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    std::copy(global->begin(), global->end(), out.global_signature.begin());
    return out;
}

MinisignHasher::MinisignHasher() {
    ensure_sodium();
    // No key; the output length equals FileHash's size, so finish fills the array exactly.
    crypto_generichash_init(&m_state, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void MinisignHasher::update(std::span<const std::uint8_t> bytes) {
    crypto_generichash_update(&m_state, bytes.data(), bytes.size());
}

// The digest of every byte passed to update, in the order passed.
FileHash MinisignHasher::finish() {
    FileHash hash;
    crypto_generichash_final(&m_state, hash.data(), hash.size());
    return hash;
}

[[nodiscard]] Result<void> verify_minisign(const MinisignKey& key, const MinisignSignature& sig,
                                           const FileHash& file_hash) {
    ensure_sodium();
    // The key id is compared first, so a signature by another key is reported with both ids rather
    // than as a bare mismatch.
    if (sig.key_id != key.id)
        return fail(fmt::format("the update is signed by another key ({}, expected {})",
                                minisign_key_id_text(sig.key_id), minisign_key_id_text(key.id)));
    // The signed message is the 64-byte hash, not the file itself.
    if (crypto_sign_verify_detached(sig.signature.data(), file_hash.data(), file_hash.size(), key.key.data()) != 0)
        return fail("the update's signature does not match its contents");
    // The trusted comment is only trusted once its own signature, over the file's signature
    // followed by the comment, holds.
    std::vector<std::uint8_t> bound(sig.signature.begin(), sig.signature.end());
    bound.insert(bound.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), bound.data(), bound.size(), key.key.data()) != 0)
        return fail("the update signature's trusted comment has been altered");
    return {};
}

}  // namespace oskra
