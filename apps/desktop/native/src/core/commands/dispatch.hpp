#pragma once
// The one entry point of the program's own commands. Synchronous commands run and answer in the
// caller's thread (the event loop); asynchronous ones take their arguments and run on the worker
// pool and answer from the worker thread, so the caller must marshal replies where it needs them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/commands/registry.hpp"
#include "core/commands/worker_pool.hpp"

namespace oskra {

// The answer for a name the table does not hold.
std::string unknown_command_text(const std::string& name);

class Dispatcher {
public:
    using Reply = std::function<void(Result<json>)>;

    Dispatcher(Registry registry, std::shared_ptr<Sidecar> sidecar, AppHandle* app, std::size_t workers = 4);

    // False (and reply untouched) for a name not in the table; otherwise reply is called exactly
    // once. No exception leaves a command: it becomes the command's error text.
    bool invoke(std::string name, json args, Reply reply);

    const Registry& registry() const { return m_registry; }

private:
    Registry m_registry;
    std::shared_ptr<Sidecar> m_sidecar;
    AppHandle* m_app;
    // Last member: its destructor joins the workers while everything they use still exists.
    WorkerPool m_pool;
};

// Takes the arguments and runs the handler, turning every exception into an error text.
[[nodiscard]] Result<json> run_command(const Command& command, CommandContext& context, const json& args);

}  // namespace oskra
