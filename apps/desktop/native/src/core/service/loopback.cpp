#include "core/service/loopback.hpp"

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

namespace oskra {
namespace {

using json = nlohmann::json;

// Deleters that free the easy handle and the header list on every return path.
struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Headers = std::unique_ptr<curl_slist, ListDeleter>;

// libcurl's write callback: appends each chunk to the string given as write data. Returning the
// full size tells libcurl the chunk was taken.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Reply {
    long status = 0;
    std::string body;
};

// One exchange with the service. Everything that could carry a request elsewhere is switched
// off: proxies from the environment, redirects, every scheme but http.
[[nodiscard]] Result<Reply> exchange(const std::string& url, const std::string* post_body, const std::string* token,
                                     std::chrono::milliseconds limit = std::chrono::milliseconds::zero()) {
    // curl_global_init is not thread-safe, so call_once makes concurrent first calls wait for a
    // single initialisation.
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Easy easy(curl_easy_init());
    if (!easy) return fail(fmt::format("error sending request for url ({})", url));
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // An empty proxy and a no-proxy list of "*" keep proxy variables in the environment from being
    // used.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, as needed when requests run on several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    // A zero limit, the default, sets no timeout at all.
    if (limit.count() > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));

    Headers headers;
    // Each header is appended to the list that headers owns; ownership passes to curl_slist_append
    // and back to headers with the list it returns.
    auto add_header = [&](const std::string& h) { headers.reset(curl_slist_append(headers.release(), h.c_str())); };
    if (token) add_header("Authorization: Bearer " + *token);
    if (post_body) {
        add_header("Content-Type: application/json");
        add_header("Expect:");  // no 100-continue round trip before large bodies
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the body, so the payload must stay alive until perform returns.
        // The explicit size keeps libcurl from measuring the body with strlen.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, post_body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    Reply reply;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode rc = curl_easy_perform(c);
    // The status is read even after a failure: a non-zero code shows that a response head arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    if (rc != CURLE_OK) {
        // A reply head arrived but its body broke off: the body is what failed.
        if (reply.status != 0) return fail("error decoding response body");
        return fail(fmt::format("error sending request for url ({})", url));
    }
    return reply;
}

std::optional<json> parse(const std::string& body) {
    // Parsing without exceptions gives a discarded value for malformed input, an empty body
    // included.
    json value = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

[[nodiscard]] Result<json> post_json(const Sidecar& sidecar, const ServiceEndpoint& to, const json& body,
                                     std::chrono::milliseconds limit) {
    const std::optional<std::string> token = sidecar.service_token();
    if (!token) return fail("sidecar not ready");
    const std::string url = fmt::format("http://127.0.0.1:{}{}", sidecar.port, to.path);
    // Invalid UTF-8 in strings is replaced instead of making dump throw.
    const std::string payload = body.dump(-1, ' ', false, json::error_handler_t::replace);
    const Reply reply = OSKRA_TRY(exchange(url, &payload, &*token, limit));
    std::optional<json> value = parse(reply.body);
    // A body that is not JSON fails even with a 2xx status.
    if (!value) return fail("error decoding response body");
    // For example, 200 returns the parsed value, 400 with {"error":"bad"} fails with "bad", and
    // 500 with a non-object body fails with "request failed".
    if (reply.status >= 200 && reply.status <= 299) return std::move(*value);
    if (value->is_object()) {
        const auto error = value->find("error");
        if (error != value->end() && error->is_string()) return fail(error->get<std::string>());
    }
    return fail("request failed");
}

ServiceHealth service_health(std::uint16_t port) {
    const std::string url = fmt::format("http://127.0.0.1:{}{}", port, endpoint::kHealth.path);
    Result<Reply> reply = exchange(url, nullptr, nullptr);
    // Any failure gives a default ServiceHealth, and a missing or non-string field becomes an
    // empty string.
    if (!reply) return {};
    std::optional<json> value = parse(reply->body);
    if (!value || !value->is_object()) return {};
    const auto text = [&](const char* key) {
        const auto it = value->find(key);
        return it != value->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return {.tier = text("tier"), .problem = text("problem")};
}

}  // namespace oskra
