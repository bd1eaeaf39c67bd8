#pragma once
// The installed AI-tool plugin folder and the operations the plugin commands rest on. A folder of
// that name may belong to someone else; only one whose manifest names "oskra" is ever removed.
#include <filesystem>

#include "base/result.hpp"

namespace oskra::agent {

// Whether <folder>/.claude-plugin/plugin.json is a regular file holding one JSON object whose
// string member "name" is exactly "oskra". Never fails, changes nothing.
bool is_ours(const std::filesystem::path& folder);

// Copies the tree at `from` into `to` (created with missing parents), depth first, each file with
// exactly its source's permission bits. Only folders and regular files are copied; anything else
// ends the copy. The first failure ends the copy, nothing is undone; the error is the file-system
// error's text ("... (os error N)") or the copy's own message.
[[nodiscard]] Result<void> copy_tree(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the entry at `path` with everything below it without following links: a link is
// removed, not what it points to. Entries that vanish meanwhile are passed over. Returns an errno
// value, 0 on success.
int remove_tree(const std::filesystem::path& path);

// Removes the plugin folder when it is ours; an absent folder is success; a foreign one is refused.
// Never follows a link out of the folder.
[[nodiscard]] Result<void> remove_plugin();

}  // namespace oskra::agent
