/*
 * Builds the whole command table by letting each command group add its own entries to one shared
 * registry.
 */
#include "core/commands/groups.hpp"

namespace oskra {

// Called once to fill the registry that a Dispatcher then takes by value.
void register_all_commands(Registry& registry) {
    register_settings_commands(registry);
    register_log_commands(registry);
    register_usage_commands(registry);
    register_service_commands(registry);
    register_lifecycle_commands(registry);
    register_agent_commands(registry);
    register_audit_commands(registry);
    register_download_commands(registry);
    register_file_commands(registry);
    register_report_commands(registry);
    register_shell_operations(registry);
}

}  // namespace oskra
