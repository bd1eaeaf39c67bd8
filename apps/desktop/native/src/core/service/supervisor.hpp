#pragma once
// Keeps exactly one masking service process alive for the life of the application: starts it with
// its environment, watches for its readiness line, copies its standard error into the log, and
// starts it again one second after it exits, until `stopping` is set.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "core/service/sidecar.hpp"

namespace oskra {

struct ServiceCommand {
    std::string node;       // a path, or a bare name looked up on PATH
    std::string server_js;  // the one argument
    std::string data_dir;   // whose log receives every line
    // The pauses before the next start: after the service exits, and after a start that failed.
    // Tests shorten them; the program keeps these.
    std::chrono::milliseconds restart_pause = std::chrono::seconds(1);
    std::chrono::milliseconds retry_pause = std::chrono::seconds(2);
};

// The entries the service gets on top of the application's own environment, in order: the fixed
// ones, then `composed`, then OSKRA_TIER "regex" when neither `composed` nor `own_tier` names a
// tier, then the hand-over of the mappings of the service before, when there is one. `own_tier` is
// the application's own OSKRA_TIER when it is valid text.
EnvList service_env_entries(const Sidecar& sidecar, const EnvList& composed, const std::optional<std::string>& own_tier,
                            int own_pid, const std::optional<Handover>& handover = std::nullopt);
// How the service's memory allocators are set, added after every other entry. The service's
// benchmarks start it the same way (the drift check holds them to this).
EnvList allocator_settings();
// The tier the service will run at, as the spawn line names it.
std::string service_tier(const EnvList& composed, const std::optional<std::string>& own_tier);

// The token of a readiness line "OSKRA_TOKEN=<token>" (end-of-line characters already removed),
// trimmed of Unicode white space; nullopt for every other line.
std::optional<std::string> readiness_token(std::string_view line);

// Runs the supervision loop on the calling thread; returns once `stopping` is found set.
void supervise(std::shared_ptr<Sidecar> sidecar, ServiceCommand command);

// Starts supervise on a detached thread of its own.
void supervisor_thread(std::shared_ptr<Sidecar> sidecar, ServiceCommand command);

}  // namespace oskra
