/*
 * Runs registered commands by name: synchronous ones at once in the caller's thread, asynchronous
 * ones on the worker pool. Both go through run_command, so argument errors and exceptions alike
 * come back as a failed Result.
 */
#include "core/commands/dispatch.hpp"

#include <exception>

#include <fmt/format.h>

namespace oskra {

std::string unknown_command_text(const std::string& name) { return fmt::format("Command {} not found", name); }

Dispatcher::Dispatcher(Registry registry, std::shared_ptr<Sidecar> sidecar, AppHandle* app, std::size_t workers)
    : m_registry(std::move(registry)), m_sidecar(std::move(sidecar)), m_app(app), m_pool(workers) {}

// Argument checking sits inside the try, so a throw while taking arguments also becomes error
// text.
[[nodiscard]] Result<json> run_command(const Command& command, CommandContext& context, const json& args) {
    try {
        Args taken = OSKRA_TRY(take_args(command, args));
        return command.handler(context, taken);
    } catch (const std::exception& e) {
        return fail(fmt::format("command {} failed: {}", command.name, e.what()));
    } catch (...) {
        return fail(fmt::format("command {} failed", command.name));
    }
}

bool Dispatcher::invoke(std::string name, json args, Reply reply) {
    const Command* command = m_registry.find(name);
    if (!command) return false;
    if (command->runs == Runs::Sync) {
        // A fresh context per call, sharing the one sidecar and app handle.
        CommandContext context{m_sidecar, m_app};
        reply(run_command(*command, context, args));
        return true;
    }
    // The registry outlives the pool (member order), so the command pointer stays valid.
    m_pool.post([this, command, args = std::move(args), reply = std::move(reply)] {
        CommandContext context{m_sidecar, m_app};
        reply(run_command(*command, context, args));
    });
    return true;
}

}  // namespace oskra
