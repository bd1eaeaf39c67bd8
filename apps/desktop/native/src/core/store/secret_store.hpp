#pragma once
// Tokens and the mapping-store key in the OS secret store (Secret Service), under the service
// name of the application identifier. Secret values never reach a log line or an error text.
#include <string>

#include "base/result.hpp"

namespace oskra {

inline constexpr const char* kSecretServiceName = "studio.mq.oskra";

// Never fails: when the store cannot be used, a fresh random token that is not stored.
std::string keychain_token(const std::string& account);
// The mapping-store key, created when missing; the store's or the random source's text on failure.
[[nodiscard]] Result<std::string> get_or_create_key();
// Removes the entry of the account; a missing entry is success.
[[nodiscard]] Result<void> delete_secret(const std::string& account);

}  // namespace oskra
