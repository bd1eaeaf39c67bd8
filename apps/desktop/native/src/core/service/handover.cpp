/*
 * Carries a memory-only service's mappings across one restart. new_handover draws a random file
 * name and key; hand_over_mappings asks the running service to write its mappings to that file,
 * and Sidecar keeps the pair until the next service has read it. handover_taken and drop_handover
 * delete the file only after clear_handover_if confirms the pair was still the waiting one, so a
 * newer pair set meanwhile stays untouched. handover_env passes the pair to the next start, and
 * remove_stale_handovers deletes every file with the prefix in the data folder.
 */
#include "core/service/handover.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "base/codec/base64.hpp"
#include "core/log/log.hpp"
#include "core/paths/paths.hpp"
#include "core/random.hpp"
#include "core/service/loopback.hpp"

namespace oskra {
namespace {

constexpr std::string_view kFilePrefix = "session-handover-";
// Writing even the largest mappings takes the service a second or two. A service that does not
// answer in this time is restarted without them: the restart is what a hung service needs.
constexpr std::chrono::seconds kHandoverLimit{5};

// Two lowercase hex digits per byte, so the 8 name bytes give a 16-character name.
std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

Result<Handover> new_handover(const std::string& data_dir) {
    std::array<std::uint8_t, 8> name{};
    std::array<std::uint8_t, 32> key{};
    OSKRA_TRY(random_bytes(name));
    OSKRA_TRY(random_bytes(key));
    // The key is passed on base64-encoded, and the raw bytes are zeroed once encoded.
    Handover made{data_path(data_dir, fmt::format("{}{}.enc", kFilePrefix, hex(name))), base64_encode(key)};
    key.fill(0);
    return made;
}

}  // namespace

void hand_over_mappings(Sidecar& sidecar) {
    if (sidecar.handover() || !sidecar.service_token()) return;
    const std::string data_dir = sidecar.dir();
    Result<Handover> made = new_handover(data_dir);
    if (!made) {
        log_line(data_dir,
                 fmt::format("[oskra-desktop] mappings not handed over to the restarted service: {}", made.error()));
        return;
    }
    const Result<nlohmann::json> reply = post_json(
        sidecar, endpoint::kHandover, nlohmann::json{{"path", made->path}, {"key", made->key}}, kHandoverLimit);
    // The write counts only when the reply is an object whose "mappings" field is an unsigned
    // number. Anything else deletes the file that may have been written, and no pair is kept.
    const nlohmann::json* count =
        reply && reply->is_object() && reply->contains("mappings") ? &(*reply)["mappings"] : nullptr;
    if (!count || !count->is_number_unsigned()) {
        std::remove(made->path.c_str());
        log_line(data_dir, fmt::format("[oskra-desktop] mappings not handed over to the restarted service: {}",
                                       reply ? "unexpected reply" : reply.error()));
        return;
    }
    if (count->get<std::uint64_t>() == 0) return;  // kept in the store, or none at all: no file was written
    sidecar.set_handover(std::move(*made));
    log_line(data_dir, fmt::format("[oskra-desktop] {} mappings handed over to the restarted service",
                                   count->get<std::uint64_t>()));
}

void handover_taken(Sidecar& sidecar, const Handover& given) {
    // The file is deleted only when this same pair was still the one waiting.
    if (sidecar.clear_handover_if(given)) std::remove(given.path.c_str());
}

void drop_handover(Sidecar& sidecar) {
    const std::optional<Handover> waiting = sidecar.handover();
    // The waiting pair is read first and cleared only if it is unchanged, so a pair set in between
    // is not dropped by mistake.
    if (waiting && sidecar.clear_handover_if(*waiting)) std::remove(waiting->path.c_str());
}

void remove_stale_handovers(const std::string& data_dir) {
    std::error_code ec;
    // A folder that cannot be listed ends the loop quietly, and each removal error is ignored per
    // file.
    for (std::filesystem::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->path().filename().string().starts_with(kFilePrefix)) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

EnvList handover_env(const Handover& handover) {
    return {{"OSKRA_HANDOVER_PATH", handover.path}, {"OSKRA_HANDOVER_KEY", handover.key}};
}

}  // namespace oskra
