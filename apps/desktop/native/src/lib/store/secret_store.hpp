#pragma once
// Tokens and the mapping-store key in the OS secret store (Secret Service), under the service
// name of the application identifier.
#include <string>

#include "core/result.hpp"

namespace oskra {

// Never fails: when the store cannot be used, a fresh random token that is not stored.
std::string keychain_token(const std::string& account);
// The mapping-store key, created when missing.
Result<std::string> get_or_create_key();

}  // namespace oskra
