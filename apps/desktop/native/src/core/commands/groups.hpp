#pragma once
// One registration function per command group, each defined in the group's own file. A new group
// adds its declaration here and its call to register_all_commands in all.cpp.
#include "core/commands/registry.hpp"

namespace oskra {

void register_settings_commands(Registry& registry);
void register_log_commands(Registry& registry);
void register_usage_commands(Registry& registry);
void register_service_commands(Registry& registry);
void register_lifecycle_commands(Registry& registry);
void register_agent_commands(Registry& registry);
void register_audit_commands(Registry& registry);
void register_download_commands(Registry& registry);
void register_file_commands(Registry& registry);
void register_report_commands(Registry& registry);
void register_shell_operations(Registry& registry);

}  // namespace oskra
