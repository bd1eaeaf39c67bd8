#pragma once
// Updates are installed per user, without root, beside the program's data:
//   <data>/app/versions/<version>/   one complete installation per version (bin/oskra, lib/oskra/...)
//   <data>/app/current  -> versions/<version>   the version to run
//   <data>/app/previous -> versions/<version>   the one before it, kept for rollback
// A version folder is complete and on disk before `current` is switched to it, and the switch is a
// rename of one link over the other, so a crash at any moment leaves `current` naming a whole
// installation, or the old one, and the installed package's program still runs either way.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "core/updater/semver.hpp"

namespace oskra {

std::filesystem::path install_root(std::string_view data_dir);

// Unpacks a verified update archive (tar.gz of bin/ and lib/) as `version` and makes it current.
[[nodiscard]] Result<void> install_archive(const std::filesystem::path& root, std::string_view version,
                                           const std::filesystem::path& archive);

// The programs of installed versions newer than `own`, to try in this order: current, previous.
std::vector<std::filesystem::path> newer_installed_programs(const std::filesystem::path& root, const Semver& own);

// A path inside the current version's folder, spelled through the `current` link so that it stays
// valid across later updates (the MCP command that AI tools keep in their settings). Any other
// path comes back as it is.
std::filesystem::path stable_install_path(const std::filesystem::path& path);

}  // namespace oskra
