#pragma once
// The application context: the manifest with the embedded pages, the policy every page is served
// under, the window icon and the updater's key. Built once, before the event loop, then only read.
#include <memory>
#include <string>

#include "shell/manifest.hpp"
#include "shell/page_table.hpp"

typedef struct _GdkPixbuf GdkPixbuf;

namespace oskra {

struct AppContext {
    const Manifest* manifest = nullptr;
    const PageTable* pages = nullptr;
    std::string content_security_policy;  // the manifest's policy plus script-src
    std::string updater_pubkey;           // base64 of the minisign public-key file
    std::shared_ptr<GdkPixbuf> window_icon;
};

// Throws when a constant does not hold up (the version text, a missing icon or key).
AppContext build_context(const PageTable& pages);

}  // namespace oskra
