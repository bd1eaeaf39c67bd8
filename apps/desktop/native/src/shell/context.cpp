/*
 * Builds the application context once from constants compiled into the program. It validates the
 * manifest version, extends the manifest's content security policy with the page script hashes,
 * base64-encodes the embedded updater key and decodes the embedded window icon. Any constant that
 * fails throws, so start-up stops before the event loop.
 */
#include "shell/context.hpp"

#include <cstdint>
#include <stdexcept>

#include <fmt/core.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "base/codec/base64.hpp"
#include "core/updater/semver.hpp"
#include "shell/blobs.hpp"

namespace oskra {

const Manifest& manifest() {
    // A function-local static, constructed on first use, so every caller shares the one manifest.
    static const Manifest kManifest;
    return kManifest;
}

namespace {

std::shared_ptr<GdkPixbuf> decode_png(std::string_view bytes) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (loader &&
        gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it returns; taking a reference first keeps the image alive
        // after the loader is released.
        g_object_ref(pixbuf);
        g_object_unref(loader);
        // The shared pointer's deleter drops that reference when the last copy goes.
        return {pixbuf, g_object_unref};
    }
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    if (loader) {
        gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
    throw std::runtime_error("window icon: " + text);
}

}  // namespace

AppContext build_context(const PageTable& pages) {
    const Manifest& m = manifest();
    // The version text must parse as semver, because the updater compares versions against it.
    if (!parse_semver(m.version)) throw std::runtime_error(fmt::format("invalid version {}", m.version));

    AppContext context;
    context.manifest = &m;
    context.pages = &pages;
    // With policy "default-src 'self'" and hashes A and B this gives "default-src 'self';
    // script-src 'self' A B".
    context.content_security_policy = fmt::format("{}; script-src 'self' {} {}", m.content_security_policy,
                                                  pages.hashes.main_js, pages.hashes.about_js);

    auto key = embedded_blob("updater.pub");
    if (key.empty()) throw std::runtime_error("updater public key missing");
    // The key blob is the raw key file; it is stored base64-encoded, the form UpdaterConfig
    // expects.
    context.updater_pubkey = base64_encode({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});

    context.window_icon = decode_png(embedded_blob("window-icon.png"));
    return context;
}

}  // namespace oskra
