#pragma once
// Which program runs: an update installed per user (core/updater/install.hpp) takes over from the
// program that was started when it is newer; a relaunch starts the program file again.
#include <string>
#include <string_view>
#include <vector>

namespace oskra {

// The arguments this process was started with, program name first.
std::vector<std::string> own_command_line();
// `args` as exec wants them; valid while `args` is.
std::vector<char*> argv_of(std::vector<std::string>& args);
// This process's program file, named as it was started even when an update has replaced it since.
std::string own_executable();

// Replaces this process with the newest installed update under `data_dir` when that is newer than
// `version`. Returns when there is none, or none that could be started.
void hand_off_to_newer_install(std::string_view data_dir, std::string_view version);

}  // namespace oskra
