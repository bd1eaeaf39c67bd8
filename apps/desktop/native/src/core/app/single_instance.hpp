#pragma once
// One running program per data folder, so that two never start two services on one store or
// pair the AI tools with two ports. The first claims the folder with a lock that it holds for
// its whole life and listens on a socket beside it; a later launch finds the lock taken, asks the
// running program through that socket to bring its window forward, and ends.
#include <filesystem>

namespace oskra {

struct InstanceClaim {
    bool ours = true;    // false: another process runs on this data folder
    bool asked = false;  // not ours: that process was asked to show its window
    int listen_fd = -1;  // ours: each connection here asks for the main window; -1: none
};

// Claims `data_dir` for this process. When the folder cannot hold the lock (it cannot be made or
// written), the claim is ours without a guarantee: the program runs as it would have anyway.
InstanceClaim claim_instance(const std::filesystem::path& data_dir);

// Takes one waiting request off the listening socket; false when none was waiting.
bool take_show_request(int listen_fd);

// Lets the data folder go, for a new process that replaces this one (a relaunch).
void release_instance();

}  // namespace oskra
