/*
 * Serves the program's pages from embedded, compressed files held in the context, answering every
 * request from memory. on_request parses the request URI, accepts only the host localhost, maps an
 * empty or "/" path to /index.html, looks the path up and decompresses it. It then hands the body
 * to respond, which adds the content security policy, a UTF-8 charset for text and JSON, and
 * nosniff. register_page_scheme installs on_request with the context as its user data and marks
 * the scheme secure and CORS-enabled.
 */
#include "shell/scheme.hpp"

#include <string>

#include <libsoup/soup.h>

namespace oskra {

namespace {

void respond(WebKitURISchemeRequest* request, const AppContext& context, int status, const char* reason,
             std::string_view type, std::string body) {
    // g_bytes_new copies the body, so the local string may go once respond returns.
    auto* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_status(response, status, reason);
    std::string content_type(type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", context.content_security_policy.c_str());
    // The charset is added only to the header value; the response's own content type was set above
    // without it, e.g. "text/html" there and "text/html; charset=utf-8" here.
    if (content_type.starts_with("text/") || content_type == "application/json") content_type += "; charset=utf-8";
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The response takes ownership of the headers.
    webkit_uri_scheme_response_set_http_headers(response, headers);

    // Once the request is finished, the local references to the response, stream and bytes are
    // dropped; they live on only through the references WebKit holds.
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void not_found(WebKitURISchemeRequest* request, const AppContext& context) {
    respond(request, context, 404, "Not Found", "text/plain", "Not Found");
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const AppContext*>(data);
    // An unparseable URI gives a null result and is answered with 404 like any unknown page.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return not_found(request, context);
    // A URI without an authority has a null host; the empty string then fails the localhost check.
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = g_uri_get_path(uri);
    g_uri_unref(uri);
    // Only the one origin exists; there is no file system behind it.
    if (host != "localhost") return not_found(request, context);
    if (path.empty() || path == "/") path = "/index.html";

    const EmbeddedFile* file = context.pages->find(path);
    if (!file) return not_found(request, context);
    auto body = decompress(*file);
    // A page that exists but cannot be decompressed gets 500, which keeps it apart from a missing
    // page (404).
    if (!body) return respond(request, context, 500, "Internal Server Error", "text/plain", "damaged page");
    respond(request, context, 200, "OK", mime_type_for(path), std::move(*body));
}

}  // namespace

void register_page_scheme(WebKitWebContext* web_context, const AppContext& context) {
    // The context goes in as untyped user data, hence the const_cast; on_request casts it back to
    // const. The null destroy notify means nothing is freed here, so the context has to outlive
    // the web context.
    webkit_web_context_register_uri_scheme(web_context, kPageScheme, on_request, const_cast<AppContext*>(&context),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure: the pages need a secure context (crypto.randomUUID). CORS-enabled: module scripts
    // are fetched in CORS mode, and they come from this scheme.
    webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPageScheme);
}

}  // namespace oskra
