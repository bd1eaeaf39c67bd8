#pragma once
// The self-updater: asks the feed for a newer version, downloads its package, checks the package's
// minisign signature against the key compiled into the program and installs it (install.hpp).
// Nothing is unpacked before the signature holds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "core/updater/feed.hpp"

namespace oskra {

struct UpdaterConfig {
    std::string endpoint;       // the feed, HTTPS
    std::string pubkey_base64;  // the minisign public-key file, base64
    std::string current_version;
    std::string platform{this_platform()};
    std::filesystem::path install_root;
    std::optional<std::string> ca_file;  // test builds only
    long stall_seconds = 30;
    // Each download as a whole, however steadily it trickles in.
    std::chrono::milliseconds feed_deadline{std::chrono::seconds(60)};
    std::chrono::milliseconds package_deadline{std::chrono::minutes(30)};
};

// What a check offers the page: version, currentVersion, body (release notes or null), date.
nlohmann::json offer_json(const Release& release, std::string_view current_version);

// Largest package taken when the feed declares no size.
inline constexpr std::uint64_t kMaxUpdateBytes = 2ull << 30;

class Updater {
public:
    // Receives {"event": "Started", "data": {"contentLength": n}}, {"event": "Progress", "data":
    // {"chunkLength": n}} and {"event": "Finished"}, from the thread that installs.
    using Events = std::function<void(const nlohmann::json&)>;

    // Null when there is nothing newer; the offer is kept for download_and_install.
    [[nodiscard]] Result<nlohmann::json> check(const UpdaterConfig& config);
    // Installs the release of the last check. The version installed on success.
    [[nodiscard]] Result<std::string> download_and_install(const UpdaterConfig& config, const Events& events);

private:
    std::mutex m_mutex;
    std::optional<Release> m_offered;
    std::atomic<bool> m_installing{false};
};

}  // namespace oskra
