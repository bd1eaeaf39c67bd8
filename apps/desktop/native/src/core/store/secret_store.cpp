#include "core/store/secret_store.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <fmt/format.h>
#include <libsecret/secret.h>

#include "base/codec/base64.hpp"
#include "base/text/utf8.hpp"
#include "core/random.hpp"

namespace oskra {

namespace {

// Entries are found by these two attributes alone, whatever schema name wrote them.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "studio.mq.oskra.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &kSchema;
}

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

std::string error_text(const GError* error) {
    const std::string cause = error && error->message ? utf8_lossy(error->message) : "unknown error";
    // Could not reach the bus or the service, or it refused: the store is not usable right now.
    if (error && (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                  (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED)))
        return "Couldn't access platform secure storage: " + cause;
    return "Platform secure storage failure: " + cause;
}

constexpr const char* kNoEntryText = "No matching entry found in secure storage";

enum class ReadFailure { NoEntry, Other };
struct ReadError {
    ReadFailure kind;
    std::string text;
};

[[nodiscard]] std::expected<std::string, ReadError> read_password(const std::string& account) {
    GError* raw = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &raw, "service", kSecretServiceName,
                                                            "account", account.c_str(), nullptr);
    ErrorPtr error(raw);
    if (error) return std::unexpected(ReadError{ReadFailure::Other, error_text(error.get())});
    if (!value) return std::unexpected(ReadError{ReadFailure::NoEntry, kNoEntryText});
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string password(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    if (!is_valid_utf8(password)) return std::unexpected(ReadError{ReadFailure::Other, "Data is not UTF-8 encoded"});
    return password;
}

[[nodiscard]] Result<void> write_password(const std::string& account, const std::string& password) {
    GError* raw = nullptr;
    const std::string label = fmt::format("{} {}", kSecretServiceName, account);
    const gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &raw,
                                   "service", kSecretServiceName, "account", account.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!ok) return fail(error_text(error.get()));
    return {};
}

template <std::size_t N>
[[nodiscard]] Result<std::string> random_base64() {
    std::array<std::uint8_t, N> bytes{};
    OSKRA_TRY(random_bytes(bytes));
    return base64_encode(bytes);
}

// A token for this run only. getrandom(2) does not fail once the kernel pool is initialised;
// should it ever, the process has no secure source and must not make up a guessable token.
std::string fresh_token() {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (auto t = random_base64<24>()) return *t;
    std::abort();
}

// Read-or-create is one step for the whole process: two first uses at once would otherwise both
// miss, both create, and hand out different values of which only one stays stored.
std::mutex& creation_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::string keychain_token(const std::string& account) {
    std::lock_guard lock(creation_lock());
    if (auto stored = read_password(account)) return *stored;
    auto token = random_base64<24>();
    if (!token) return fresh_token();
    (void)write_password(account, *token);  // unstored, it still serves this run
    return *token;
}

[[nodiscard]] Result<std::string> get_or_create_key() {
    std::lock_guard lock(creation_lock());
    auto stored = read_password("mapping-store-key");
    if (stored) return *stored;
    // A key the store holds but cannot hand out now must never be replaced by a new one.
    if (stored.error().kind != ReadFailure::NoEntry) return fail(stored.error().text);
    std::string key = OSKRA_TRY(random_base64<32>());
    OSKRA_TRY(write_password("mapping-store-key", key));
    return key;
}

[[nodiscard]] Result<void> delete_secret(const std::string& account) {
    GError* raw = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw, "service", kSecretServiceName, "account", account.c_str(),
                               nullptr);
    ErrorPtr error(raw);
    if (error) return fail(error_text(error.get()));
    return {};
}

}  // namespace oskra
