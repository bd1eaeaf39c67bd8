#pragma once
// The oskra://localhost/ scheme: pages served from memory, every response under the policy.
#include <webkit2/webkit2.h>

#include "shell/context.hpp"

namespace oskra {

inline constexpr const char* kPageScheme = "oskra";

// The context must outlive the web context.
void register_page_scheme(WebKitWebContext* web_context, const AppContext& context);

}  // namespace oskra
