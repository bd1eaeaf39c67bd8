#pragma once
// The answer to one page call: a promise in the page, settled once with an envelope
// {ok: true, value} or {ok: false, error: "text"}. Main thread only; copies share the one answer.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace oskra {

class BridgeReply {
public:
    BridgeReply(WebKitScriptMessageReply* reply, JSCContext* js_context);

    void operator()(const Result<nlohmann::json>& result) const;
    void resolve(const nlohmann::json& value) const { (*this)(value); }
    // Resolves with undefined.
    void resolve_empty() const;
    void reject(std::string text) const { (*this)(fail(std::move(text))); }

private:
    struct Pending;
    void send(const nlohmann::json& envelope) const;
    std::shared_ptr<Pending> m_pending;
};

}  // namespace oskra
