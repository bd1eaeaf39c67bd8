/*
 * Holds register_all_commands, which receives the command registry to fill.
 */
#include "commands/registry.hpp"

namespace oskra {

void register_all_commands(Registry& registry) {
    (void)registry;
}

}  // namespace oskra
