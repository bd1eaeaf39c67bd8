#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace oskra {

inline constexpr std::uint16_t kDefaultPort = 8787;
inline constexpr std::uint16_t kLastResortPort = 8799;

// The candidate from the OSKRA_PORT text: an optional "+" then decimal digits up to 65535;
// anything else (absent, empty, blanks, a sign, letters) gives the default port.
std::uint16_t parse_port(std::optional<std::string_view> env_text);

// Whether 127.0.0.1:port can be bound right now; the listener is closed again at once.
bool port_free(std::uint16_t port);

// The service port: the candidate when it can be bound, else one the system assigns, else the
// last-resort port. A candidate of 0 counts as busy, so the service never gets port 0.
std::uint16_t choose_port(std::optional<std::string_view> env_text);
// The same, reading OSKRA_PORT.
std::uint16_t choose_port();

}  // namespace oskra
