#pragma once
// Every request the application makes of the masking service. Only ever to 127.0.0.1 on the
// service port, over plain HTTP: no proxy, no redirect, no other scheme. Each call has its own
// connection and no time limit (a large document or a model load takes as long as it takes).
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "core/service/endpoints.hpp"
#include "core/service/sidecar.hpp"

namespace oskra {

// POST of `body` to the endpoint with the token the running service announced. Fails with
// "sidecar not ready" while no token is held, with "error sending request for url (…)" when
// nothing answers, with "error decoding response body" when the reply is not JSON, and for a
// reply outside 2xx with its "error" text, or "request failed". `limit`, when not zero, bounds the
// whole exchange; a request that takes longer fails as one that nothing answers.
[[nodiscard]] Result<nlohmann::json> post_json(const Sidecar& sidecar, const ServiceEndpoint& to,
                                               const nlohmann::json& body,
                                               std::chrono::milliseconds limit = std::chrono::milliseconds::zero());

// What GET /health, sent without a token, says: the "tier" member, and the "problem" member that
// says what keeps the service from working (a mapping store it cannot write). Each is empty when
// absent, not text, or when anything goes wrong.
struct ServiceHealth {
    std::string tier;
    std::string problem;
};
ServiceHealth service_health(std::uint16_t port);

}  // namespace oskra
