#pragma once
// The one shared service state of the process. Each mutable field has its own mutex, held only
// to copy, replace or clear it, so no operation ever holds two and there is no lock order.
// The one exception is `service`: its lock may be held while service_token's is taken (never the
// other way round), which is how a readiness line stays tied to the process that printed it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/service/env_list.hpp"
#include "core/service/service_handle.hpp"

namespace oskra {

struct PersistPair {
    std::string path;  // <data>/mappings.enc as text
    std::string key;   // the mapping-store key; never logged
    bool operator==(const PersistPair&) const = default;
};

// The mappings of a service that kept them in memory only, written (encrypted) for the next one
// to take over across a restart: the file and its one-time key, which never reaches the disk.
struct Handover {
    std::string path;
    std::string key;  // never logged
    bool operator==(const Handover&) const = default;
};

class Sidecar {
public:
    Sidecar(std::string bridge, std::string agent, std::uint16_t service_port)
        : bridge_token(std::move(bridge)), agent_token(std::move(agent)), port(service_port) {}
    Sidecar(const Sidecar&) = delete;
    Sidecar& operator=(const Sidecar&) = delete;

    const std::string bridge_token;
    const std::string agent_token;

    std::optional<std::string> service_token() const {
        std::lock_guard l(m_service_token_mu);
        return m_service_token;
    }
    void set_service_token(std::optional<std::string> t) {
        std::lock_guard l(m_service_token_mu);
        m_service_token = std::move(t);
    }

    EnvList env() const {
        std::lock_guard l(m_env_mu);
        return m_env;
    }
    void set_env(EnvList e) {
        std::lock_guard l(m_env_mu);
        m_env = std::move(e);
    }

    std::string dir() const {
        std::lock_guard l(m_dir_mu);
        return m_dir;
    }
    void set_dir(std::string d) {
        std::lock_guard l(m_dir_mu);
        m_dir = std::move(d);
    }

    std::string lite() const {
        std::lock_guard l(m_lite_mu);
        return m_lite;
    }
    void set_lite(std::string d) {
        std::lock_guard l(m_lite_mu);
        m_lite = std::move(d);
    }

    std::optional<PersistPair> persist() const {
        std::lock_guard l(m_persist_mu);
        return m_persist;
    }
    void set_persist(std::optional<PersistPair> p) {
        std::lock_guard l(m_persist_mu);
        m_persist = std::move(p);
    }

    // The hand-over waiting for the next service to read it, if any.
    std::optional<Handover> handover() const {
        std::lock_guard l(m_handover_mu);
        return m_handover;
    }
    void set_handover(std::optional<Handover> h) {
        std::lock_guard l(m_handover_mu);
        m_handover = std::move(h);
    }
    // Clears the hand-over when it is still `given`; true when it was.
    bool clear_handover_if(const Handover& given) {
        std::lock_guard l(m_handover_mu);
        if (m_handover != given) return false;
        m_handover.reset();
        return true;
    }

    // Why the service keeps failing to start, in words for the user; absent while it starts.
    std::optional<std::string> start_failure() const {
        std::lock_guard l(m_start_failure_mu);
        return m_start_failure;
    }
    void set_start_failure(std::optional<std::string> f) {
        std::lock_guard l(m_start_failure_mu);
        m_start_failure = std::move(f);
    }

    std::atomic<std::uint32_t> pid{0};
    const std::uint16_t port;
    std::atomic<bool> stopping{false};
    // The running service process; every signal to it goes through here (see ServiceHandle).
    ServiceHandle service;

private:
    mutable std::mutex m_service_token_mu;
    std::optional<std::string> m_service_token;
    mutable std::mutex m_env_mu;
    EnvList m_env;
    mutable std::mutex m_dir_mu;
    std::string m_dir;
    mutable std::mutex m_lite_mu;
    std::string m_lite;
    mutable std::mutex m_persist_mu;
    std::optional<PersistPair> m_persist;
    mutable std::mutex m_handover_mu;
    std::optional<Handover> m_handover;
    mutable std::mutex m_start_failure_mu;
    std::optional<std::string> m_start_failure;
};

}  // namespace oskra
