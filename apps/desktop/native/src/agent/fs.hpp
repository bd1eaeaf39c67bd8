#pragma once
// The POSIX helpers that the pairing file and the plugin folder share: make_directories (errors
// as errno values, so that callers word their own messages) and FdGuard.
#include "base/fs/create_dirs.hpp"
#include "base/fs/fd_guard.hpp"
