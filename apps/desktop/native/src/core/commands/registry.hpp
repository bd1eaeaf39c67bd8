#pragma once
// The command table: names, how each runs, argument keys and types, and handlers.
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
#include "core/app/app_handle.hpp"
#include "core/app/sidecar.hpp"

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

class Registry {
public:
    // A second command of the same name is a programming error and throws std::logic_error.
    void add(Command command);
    const Command* find(std::string_view name) const;
    const std::vector<Command>& commands() const { return m_commands; }

private:
    std::vector<Command> m_commands;
};

// Takes the command's arguments in table order; the first failure is the exact refusal text.
Result<Args> take_args(const Command& command, const json& args);

// Every command of the program.
void register_all_commands(Registry& registry);

}  // namespace oskra
