/*
 * url_allowed takes the scheme before the first colon, lowercases it and accepts it only if the
 * manifest lists it. http and https links must also name something after "//". open_url refuses
 * other links at once, or starts the default handler asynchronously; the reply is kept on the heap
 * until the launch callback settles it and frees it.
 */
#include "shell/url_opener.hpp"

#include <string>

#include <gio/gio.h>

#include "shell/manifest.hpp"

namespace oskra {

bool url_allowed(std::string_view url) {
    auto colon = url.find(':');
    // A leading colon means an empty scheme, which is refused.
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = g_ascii_tolower(c);
    auto rest = url.substr(colon + 1);
    for (auto allowed : manifest().url_schemes) {
        if (scheme != allowed) continue;
        // The scope is "http://*" and "https://*": a web link must name a host.
        if (allowed == "http" || allowed == "https") return rest.starts_with("//") && rest.size() > 2;
        return true;
    }
    return false;
}

void open_url(std::string_view url, BridgeReply reply) {
    if (!url_allowed(url)) return reply.reject(kUrlRefused);
    // Copied to get a NUL-terminated string for the C call.
    std::string target(url);
    g_app_info_launch_default_for_uri_async(
        target.c_str(), nullptr, nullptr,
        +[](GObject*, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<BridgeReply*>(data);
            GError* error = nullptr;
            if (g_app_info_launch_default_for_uri_finish(result, &error)) {
                pending->resolve_empty();
            } else {
                pending->reject(error ? error->message : "could not open the link");
                if (error) g_error_free(error);
            }
            // The callback runs once per launch, so the heap reply is freed exactly once here.
            delete pending;
        },
        new BridgeReply(std::move(reply)));
}

}  // namespace oskra
