/*
 * Checks the update feed and downloads, verifies and installs the offered release. check fetches
 * the feed, lets read_feed choose a release, and stores it under m_mutex as the offer.
 * download_and_install works only from that stored offer, so a successful check must come first.
 * It checks key and signature ids, then streams the package to a file while hashing it and sending
 * progress events. It then verifies the signature and the signed version and installs.
 * m_installing lets one install run at a time, and the offer is cleared only after success.
 */
#include "core/updater/updater.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "core/updater/https_get.hpp"
#include "core/updater/install.hpp"
#include "core/updater/minisign.hpp"

namespace oskra {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The feed body may be at most 1 MiB.
constexpr std::uint64_t kMaxFeedBytes = 1 << 20;

// Connect time and redirect count keep the HttpsLimits defaults; only the byte cap and deadline
// vary per request.
HttpsLimits limits_for(const UpdaterConfig& config, std::uint64_t max_bytes, std::chrono::milliseconds deadline) {
    return {
        .ca_file = config.ca_file, .stall_seconds = config.stall_seconds, .deadline = deadline, .max_bytes = max_bytes};
}

// The trusted comment names the version the package was signed as, so an older signed package
// cannot be passed off as a newer one by whoever serves the feed.
bool names_version(std::string_view comment, std::string_view version) {
    // The token must stand as a whole word bounded by spaces, tabs or the ends. For 1.2.3, "file:x
    // version:1.2.3" matches, while "version:1.2.30" and "xversion:1.2.3" do not. The search
    // restarts one past each hit, so an early near miss does not hide a later exact one.
    const std::string token = fmt::format("version:{}", version);
    for (size_t at = comment.find(token); at != std::string_view::npos; at = comment.find(token, at + 1)) {
        const bool starts = at == 0 || comment[at - 1] == ' ' || comment[at - 1] == '\t';
        const size_t end = at + token.size();
        const bool ends = end == comment.size() || comment[end] == ' ' || comment[end] == '\t';
        if (starts && ends) return true;
    }
    return false;
}

// Runs the callable when the scope ends, on every return path; it cannot be copied, so it runs
// once.
template <class F>
struct ScopeExit {
    F run;
    explicit ScopeExit(F f) : run(std::move(f)) {}
    ~ScopeExit() { run(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Coalesces chunks so that the page hears about progress a few times a second, not per packet.
class ProgressPacer {
public:
    explicit ProgressPacer(const Updater::Events& events) : m_events(events) {}
    // Sends once at least 100 ms have passed since the last send. Chunks at 0, 30, 60 and 110 ms
    // give one event at 0 and one at 110 that carries the three later chunks.
    void add(std::uint64_t n) {
        m_pending += n;
        auto now = std::chrono::steady_clock::now();
        if (now - m_last >= std::chrono::milliseconds(100)) flush(now);
    }
    // Sends only if bytes are pending, but restarts the clock either way; called once after the
    // transfer to report the remainder.
    void flush(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) {
        if (m_pending) m_events({{"event", "Progress"}, {"data", {{"chunkLength", m_pending}}}});
        m_pending = 0;
        m_last = now;
    }

private:
    // Held by reference, so the pacer must not outlive the events callback it was given.
    const Updater::Events& m_events;
    std::uint64_t m_pending = 0;
    std::chrono::steady_clock::time_point m_last{};
};

}  // namespace

// Missing notes or date become JSON null.
json offer_json(const Release& r, std::string_view current_version) {
    return {{"version", r.version},
            {"currentVersion", current_version},
            {"body", r.notes ? json(*r.notes) : json(nullptr)},
            {"date", r.date ? json(*r.date) : json(nullptr)}};
}

[[nodiscard]] Result<json> Updater::check(const UpdaterConfig& config) {
    auto current = parse_semver(config.current_version);
    if (!current)
        return fail(fmt::format("the installed version \"{}\" is not a semantic version", config.current_version));
    auto text = OSKRA_TRY(
        https_get_text(config.endpoint, limits_for(config, kMaxFeedBytes, config.feed_deadline), "the update feed"));
    auto release = OSKRA_TRY(read_feed(text, *current, config.platform));
    // The offer is replaced even by nothing, so a check that finds no release withdraws an earlier
    // offer; a failed check returns before this and leaves the offer as it was.
    std::lock_guard lock(m_mutex);
    m_offered = release;
    if (!release) return json(nullptr);
    return offer_json(*release, config.current_version);
}

[[nodiscard]] Result<std::string> Updater::download_and_install(const UpdaterConfig& config, const Events& events) {
    // exchange sets the flag and returns the old value, so a second concurrent call fails here;
    // the ScopeExit clears it on every exit.
    if (m_installing.exchange(true)) return fail("an update is already being installed");
    ScopeExit done([this] { m_installing = false; });

    std::optional<Release> offered;
    {
        std::lock_guard lock(m_mutex);
        offered = m_offered;
    }
    if (!offered) return fail("there is no update to install; check for updates first");
    const Release& release = *offered;
    auto current = parse_semver(config.current_version);
    // Checked again here: if the offered version equals or trails the installed one, such as an
    // offer of 1.2.0 with 1.2.0 installed, it is refused.
    if (!current || release.semver <= *current)
        return fail(
            fmt::format("update {} is not newer than the installed {}", release.version, config.current_version));

    // Everything that can be judged before the download is.
    auto key = OSKRA_TRY(parse_minisign_key_base64(config.pubkey_base64));
    auto signature = OSKRA_TRY(parse_minisign_signature(release.signature));
    if (signature.key_id != key.id)
        return fail(fmt::format("the update is signed by another key ({}, expected {})",
                                minisign_key_id_text(signature.key_id), minisign_key_id_text(key.id)));

    std::error_code ec;
    fs::create_directories(config.install_root, ec);
    if (ec) return fail(fmt::format("cannot create {}: {}", config.install_root.string(), ec.message()));
    // "wbe" adds close-on-exec, a glibc extension, so tar and other children do not inherit the
    // open file.
    const fs::path download = config.install_root / fmt::format(".download-{}.tar.gz", release.version);
    // The download never outlives this call: installed, refused or failed, it is deleted.
    ScopeExit cleanup([&download] {
        std::error_code ignored;
        fs::remove(download, ignored);
    });
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(download.c_str(), "wbe"));
    if (!file) return fail(fmt::format("cannot write {}: {}", download.string(), std::strerror(errno)));

    MinisignHasher hasher;
    ProgressPacer pacer(events);
    std::uint64_t received = 0;
    // The feed's declared length is the byte cap when present; otherwise kMaxUpdateBytes is used.
    const std::uint64_t cap = release.length.value_or(kMaxUpdateBytes);
    HttpsSink sink{
        .start = [&](std::optional<std::uint64_t> announced) -> Result<void> {
            if (release.length && announced && *announced != *release.length)
                return fail(fmt::format("has {} bytes where the feed declares {}", *announced, *release.length));
            // The Started event reports the feed's length, else the server's, else null.
            auto length = release.length ? release.length : announced;
            events({{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
            return {};
        },
        .data = [&](std::span<const std::uint8_t> bytes) -> Result<void> {
            // Each chunk is written, hashed and counted in arrival order, so the hash covers
            // exactly the bytes in the file.
            if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
                return fail(fmt::format("could not be written to {}: {}", download.string(), std::strerror(errno)));
            hasher.update(bytes);
            received += bytes.size();
            pacer.add(bytes.size());
            return {};
        },
    };
    auto got = https_get(release.url, limits_for(config, cap, config.package_deadline), sink, "the update package");
    // Flushed before the result is checked, so the page sees all progress even when the transfer
    // failed.
    pacer.flush();
    if (!got) return fail(got.error());
    // The stdio buffer is flushed and the file fsynced, so the whole package is on disk before it
    // is checked and unpacked.
    if (std::fflush(file.get()) != 0 || ::fsync(fileno(file.get())) != 0)
        return fail(
            fmt::format("the update package could not be written to {}: {}", download.string(), std::strerror(errno)));
    // Closed before tar reads it.
    file.reset();
    // Only checked when the feed declared a length; otherwise the cap alone bounds the size.
    if (release.length && received != *release.length)
        return fail(fmt::format("the update package was cut short: {} of {} bytes", received, *release.length));
    events({{"event", "Finished"}});

    // Nothing is unpacked until the signature over the whole file and the signed version name both
    // hold.
    OSKRA_TRY(verify_minisign(key, signature, hasher.finish()));
    if (!names_version(signature.trusted_comment, release.version))
        return fail(fmt::format("the update package was not signed as version {}", release.version));
    OSKRA_TRY(install_archive(config.install_root, release.version, download));
    {
        std::lock_guard lock(m_mutex);
        // Cleared only on success, so a failed install can be retried without another check.
        m_offered.reset();
    }
    return release.version;
}

}  // namespace oskra
