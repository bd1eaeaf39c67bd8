#pragma once
// Starting a child program with an explicit environment and its standard output and standard
// error on pipes. The application never changes its own environment: what one child gets (tokens,
// keys) must not leak into another.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "core/service/env_list.hpp"

namespace oskra {

struct SpawnedChild {
    int pid = 0;
    int pidfd = -1;      // -1 where the kernel offers none; the caller owns it
    int stdout_fd = -1;  // read ends, close-on-exec; the caller owns them
    int stderr_fd = -1;
};

// `base` (NAME=VALUE entries, as in environ) with `on_top` applied in order: a later entry of the
// same name replaces the earlier value in place, a new name is appended.
std::vector<std::string> compose_environ(const char* const* base, const EnvList& on_top);

// Runs `program` (a path, or a bare name looked up on PATH) with `args`, the given environment,
// the default signal mask and dispositions, standard input inherited and no other descriptor of
// ours. The failure is the system's text for it.
[[nodiscard]] Result<SpawnedChild> spawn_child(const std::string& program, const std::vector<std::string>& args,
                                               const std::vector<std::string>& environ_entries);

}  // namespace oskra
