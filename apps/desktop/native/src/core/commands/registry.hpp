#pragma once
// The command table: names, how each runs, argument keys and types, and handlers; and the
// platform operations of the page bridge, declared beside the commands so that one table names
// everything a page may ask of the native side (the contract program prints it for the drift check).
// Each command group exports register_<group>_commands(Registry&); register_all_commands wires them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "core/host/app_handle.hpp"
#include "core/service/sidecar.hpp"

namespace oskra {

using json = nlohmann::json;

enum class ArgType { Text, Boolean, TextList, Integer, Any };
enum class Presence { Required, Optional };
enum class Runs { Sync, Async };

struct ArgSpec {
    std::string key;
    ArgType type;
    Presence presence = Presence::Required;
};

// Arguments after checking: only the command's declared keys, each of its declared type; an optional
// argument that was absent or null is simply not there.
class Args {
public:
    Args() = default;
    explicit Args(json taken) : m_values(std::move(taken)) {}
    bool has(std::string_view key) const { return m_values.contains(key); }
    std::string text(std::string_view key) const { return m_values.at(key).get<std::string>(); }
    std::optional<std::string> opt_text(std::string_view key) const;
    bool boolean(std::string_view key) const { return m_values.at(key).get<bool>(); }
    std::optional<bool> opt_boolean(std::string_view key) const;
    std::vector<std::string> texts(std::string_view key) const {
        return m_values.at(key).get<std::vector<std::string>>();
    }
    std::optional<std::vector<std::string>> opt_texts(std::string_view key) const;
    std::optional<std::int64_t> opt_integer(std::string_view key) const;
    // Required "any": the value itself (may be null). Optional "any": null when not given.
    json any(std::string_view key) const { return has(key) ? m_values.at(key) : json(nullptr); }
    const json& raw() const { return m_values; }

private:
    json m_values = json::object();
};

struct CommandContext {
    std::shared_ptr<Sidecar> sidecar;
    AppHandle* app = nullptr;
};

using Handler = std::function<Result<json>(CommandContext&, const Args&)>;

struct Command {
    std::string name;
    Runs runs = Runs::Sync;
    std::vector<ArgSpec> args;
    Handler handler;
};

// A platform operation: window.oskra.<name>(...) posts {kind: "shell", name, args}. It needs the
// window it was called from, so the shell binds its handler (shell/shell_app.cpp); declared here.
struct ShellOperation {
    std::string name;
    std::vector<ArgSpec> args;
};

class Registry {
public:
    // A second command or operation of the same name is a programming error and throws
    // std::logic_error.
    void add(Command command);
    void add(ShellOperation operation);
    const Command* find(std::string_view name) const;
    const ShellOperation* find_shell_operation(std::string_view name) const;
    const std::vector<Command>& commands() const { return m_commands; }
    const std::vector<ShellOperation>& shell_operations() const { return m_operations; }

private:
    void claim(const std::string& name) const;
    std::vector<Command> m_commands;
    std::vector<ShellOperation> m_operations;
};

// Takes the arguments in table order; the first failure is the exact refusal text.
[[nodiscard]] Result<Args> take_args(std::string_view name, const std::vector<ArgSpec>& specs, const json& args);
[[nodiscard]] inline Result<Args> take_args(const Command& command, const json& args) {
    return take_args(command.name, command.args, args);
}

// Every command and platform operation of the program.
void register_all_commands(Registry& registry);

}  // namespace oskra
