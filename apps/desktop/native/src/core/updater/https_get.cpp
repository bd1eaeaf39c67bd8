/*
 * Fetches one resource over HTTPS and streams its body into a caller's sink, following redirects
 * itself. Each hop gets a fresh libcurl handle with a Transfer record that on_body reads and
 * updates; the first 200 chunk triggers start_body, which checks the announced size and calls the
 * sink's optional start before any data is passed on. Size, connect, stall and overall deadline
 * limits come from HttpsLimits, and the deadline spans every hop together. https_get_text wraps
 * this to collect the body as a string.
 */
#include "core/updater/https_get.hpp"

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "core/updater/feed.hpp"

namespace oskra {

namespace {

// Lets the handle be freed on every return path out of a hop.
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Per-hop state shared with on_body through CURLOPT_WRITEDATA; a status of 0 means the response
// code has not been read yet, and `error` holds the reason when a callback aborts.
struct Transfer {
    CURL* curl = nullptr;
    const HttpsLimits* limits = nullptr;
    const HttpsSink* sink = nullptr;
    long status = 0;
    bool started = false;
    std::uint64_t received = 0;
    std::optional<std::string> error;  // why a callback stopped the transfer
};

// `started` is set first so the sink's start runs at most once, even when it fails. A length of -1
// from libcurl means no announced size and becomes nullopt.
[[nodiscard]] Result<void> start_body(Transfer& t) {
    t.started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    if (announced && *announced > t.limits->max_bytes)
        return fail(fmt::format("is larger than allowed ({} bytes, at most {})", *announced, t.limits->max_bytes));
    return t.sink->start ? t.sink->start(announced) : Result<void>();
}

// Refuses a chunk when it would push the total past max_bytes, so exactly max_bytes is still
// accepted: with a limit of 100 and 90 received, a 20-byte chunk gives 110 and stops the transfer.
// Returning CURL_WRITEFUNC_ERROR makes curl_easy_perform end the transfer; the reason stays in
// t.error.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t.status == 0) curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status != 200) return n;  // a redirect's or an error's body: read and dropped
    if (!t.started) {
        if (auto ok = start_body(t); !ok) {
            t.error = ok.error();
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (t.received + n > t.limits->max_bytes) {
        t.error = fmt::format("is larger than allowed (more than {} bytes)", t.limits->max_bytes);
        return CURL_WRITEFUNC_ERROR;
    }
    t.received += n;
    if (auto ok = t.sink->data(std::span(reinterpret_cast<const std::uint8_t*>(data), n)); !ok) {
        t.error = ok.error();
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

// "250 ms", "60 s", "30 min": a time limit as an error text says it.
std::string duration_text(std::chrono::milliseconds d) {
    const auto ms = d.count();
    if (ms < 1000) return fmt::format("{} ms", ms);
    // Whole minutes only: 120000 ms gives "2 min", 90000 ms gives "90 s", and 1500 ms truncates to
    // "1 s".
    if (ms % 60000 == 0) return fmt::format("{} min", ms / 60000);
    return fmt::format("{} s", ms / 1000);
}

}  // namespace

[[nodiscard]] Result<void> https_get(const std::string& first_url, const HttpsLimits& limits, const HttpsSink& sink,
                                     std::string_view what) {
    static std::once_flag global_init;
    // call_once makes the global init run a single time even when several threads fetch at once.
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    using Clock = std::chrono::steady_clock;
    // A deadline of zero or less means no overall limit; deadline_at is fixed once here so that
    // redirects share one budget.
    const bool timed = limits.deadline.count() > 0;
    const Clock::time_point deadline_at = Clock::now() + limits.deadline;
    const auto too_long = [&] {
        return fail(fmt::format("{} took longer than the {} it is given in all", what, duration_text(limits.deadline)));
    };

    std::string url = first_url;
    for (int hop = 0;; ++hop) {
        if (!is_https_url(url)) {
            if (hop == 0) return fail(fmt::format("{} must be fetched over HTTPS, not from {}", what, url));
            return fail(fmt::format("{} was redirected to a non-HTTPS address ({}), which is refused", what, url));
        }
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy) return fail(fmt::format("{} could not be requested", what));
        CURL* c = easy.get();
        char error_text[CURL_ERROR_SIZE] = "";
        Transfer t;
        t.curl = c;
        t.limits = &limits;
        t.sink = &sink;

        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // libcurl is kept from following redirects itself, so each target comes back through the
        // loop and is checked by is_https_url and counted against max_redirects.
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        // Clearing CAPATH makes the given file the only source of trusted certificates.
        if (limits.ca_file) {
            curl_easy_setopt(c, CURLOPT_CAINFO, limits.ca_file->c_str());
            curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, limits.connect_seconds);
        // A rate below 1 byte per second held for stall_seconds ends the transfer with a timeout.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
        if (timed) {
            // The time left for this hop; a budget already spent on earlier hops fails before a
            // new request is made.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_at - Clock::now());
            if (left.count() <= 0) return too_long();
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
        }
        curl_easy_setopt(c, CURLOPT_USERAGENT, "oskra-updater");
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

        const CURLcode rc = curl_easy_perform(c);
        // A response with no body never runs on_body, so the status is read here instead.
        if (t.status == 0) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
        // A callback's own reason is reported in place of the write error that libcurl returns for
        // it.
        if (t.error) return fail(fmt::format("{} {}", what, *t.error));
        // The overall limit and a stall both end as a timeout; the clock tells which it was.
        if (rc == CURLE_OPERATION_TIMEDOUT && timed && Clock::now() >= deadline_at - std::chrono::milliseconds(10))
            return too_long();
        if (rc == CURLE_OPERATION_TIMEDOUT)
            return fail(fmt::format("{} stalled: nothing arrived for {} s", what, limits.stall_seconds));
        if (rc == CURLE_PARTIAL_FILE) return fail(fmt::format("{} was cut short after {} bytes", what, t.received));
        if (rc != CURLE_OK)
            return fail(
                fmt::format("{} could not be fetched: {}", what, *error_text ? error_text : curl_easy_strerror(rc)));

        if (t.status >= 300 && t.status < 400) {
            char* next = nullptr;
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
            if (!next) return fail(fmt::format("{} answered a redirect without a location", what));
            // With max_redirects of N, hops 0 to N-1 may redirect, so at most N redirects are
            // followed; N of 0 refuses any.
            if (hop >= limits.max_redirects) return fail(fmt::format("{} was redirected too many times", what));
            url = next;
            continue;
        }
        if (t.status != 200)
            return fail(fmt::format("{} could not be fetched: the server answered {}", what, t.status));
        // A 200 with an empty body never reaches on_body, so the size check and the sink's start
        // still happen here.
        if (!t.started) {
            if (auto ok = start_body(t); !ok) return fail(fmt::format("{} {}", what, ok.error()));
        }
        return {};
    }
}

[[nodiscard]] Result<std::string> https_get_text(const std::string& url, const HttpsLimits& limits,
                                                 std::string_view what) {
    std::string body;
    // No start callback is needed; the collected body is bounded by limits.max_bytes through
    // on_body.
    HttpsSink sink{.start = nullptr, .data = [&](std::span<const std::uint8_t> bytes) -> Result<void> {
                       body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                       return {};
                   }};
    OSKRA_TRY(https_get(url, limits, sink, what));
    return body;
}

}  // namespace oskra
