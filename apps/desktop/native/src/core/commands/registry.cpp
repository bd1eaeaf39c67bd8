/*
 * Checks the arguments a page sends against a command's declared specs, and keeps the table of
 * commands and shell operations. take_args walks the specs in order and copies only declared keys
 * into a fresh object. It stops at the first failure, with a reason built by check, mismatch and
 * describe, and the resulting Args is read back through the opt_ accessors. Registry::add runs
 * claim before storing, so one name is never held by two entries across both tables, and every
 * lookup is a linear scan of its vector.
 */
#include "core/commands/registry.hpp"

#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "base/text/debug_quote.hpp"

namespace oskra {

// For an Args built by take_args, a missing key means an optional argument that was absent or
// null, and a present key already has the checked type, so get reads it directly.
std::optional<std::string> Args::opt_text(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return m_values.at(key).get<std::string>();
}

std::optional<bool> Args::opt_boolean(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return m_values.at(key).get<bool>();
}

std::optional<std::vector<std::string>> Args::opt_texts(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return m_values.at(key).get<std::vector<std::string>>();
}

// take_args stores every Integer argument as a signed 64-bit value, so this read gives back the
// number the page sent.
std::optional<std::int64_t> Args::opt_integer(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return m_values.at(key).get<std::int64_t>();
}

// Both tables are searched, so a command and a shell operation can never share a name; the thrown
// std::logic_error carries the duplicated name.
void Registry::claim(const std::string& name) const {
    if (find(name) || find_shell_operation(name)) throw std::logic_error("registered twice: " + name);
}

// claim runs before push_back, so a rejected duplicate leaves the table unchanged.
void Registry::add(Command command) {
    claim(command.name);
    m_commands.push_back(std::move(command));
}

void Registry::add(ShellOperation operation) {
    claim(operation.name);
    m_operations.push_back(std::move(operation));
}

// The returned pointer points into m_commands, so a later add that makes the vector reallocate
// leaves it dangling; register everything before looking anything up.
const Command* Registry::find(std::string_view name) const {
    for (const auto& c : m_commands)
        if (c.name == name) return &c;
    return nullptr;
}

const ShellOperation* Registry::find_shell_operation(std::string_view name) const {
    for (const auto& o : m_operations)
        if (o.name == name) return &o;
    return nullptr;
}

namespace {

// How the page's value looked, in the words a JSON reader uses for a type mismatch.
std::string describe(const json& v) {
    // Scalars show their value, for example true gives "boolean `true`" and 5 gives "integer `5`",
    // while arrays and objects are named only by kind, never by content.
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return fmt::format("integer `{}`", v.dump());
        case json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
        case json::value_t::string: return "string " + debug_quote(v.get_ref<const std::string&>());
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "value";
    }
}

std::string mismatch(const json& found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

// Checks one present, non-null-optional value against its declared type; the reason on failure.
std::optional<std::string> check(ArgType type, const json& v) {
    // Returns nullopt when the value fits, else the reason text; Any accepts every value.
    switch (type) {
        case ArgType::Text:
            if (!v.is_string()) return mismatch(v, "a string");
            return std::nullopt;
        case ArgType::Boolean:
            if (!v.is_boolean()) return mismatch(v, "a boolean");
            return std::nullopt;
        // The first non-string item is reported by its own type, so ["a", 1] gives "invalid type:
        // integer `1`, expected a string".
        case ArgType::TextList:
            if (!v.is_array()) return mismatch(v, "a sequence");
            for (const auto& item : v)
                if (!item.is_string()) return mismatch(item, "a string");
            return std::nullopt;
        case ArgType::Integer:
            // nlohmann stores non-negative parsed integers as unsigned, so those are accepted up
            // to INT64_MAX; 9223372036854775808 gives "invalid value: integer
            // `9223372036854775808`, expected i64", and a float such as 1.5 falls through to
            // "invalid type: floating point `1.5`, expected i64".
            if (v.is_number_integer() && !v.is_number_unsigned()) return std::nullopt;
            if (v.is_number_unsigned()) {
                if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return std::nullopt;
                return fmt::format("invalid value: integer `{}`, expected i64", v.dump());
            }
            return mismatch(v, "i64");
        case ArgType::Any: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// An args value that is not an object counts as empty, so every required key is reported missing.
// For example, export_report without dest fails with "invalid args `dest` for command
// `export_report`: command export_report missing required key dest". Keys that are not in specs
// are dropped without error.
[[nodiscard]] Result<Args> take_args(std::string_view name, const std::vector<ArgSpec>& specs, const json& args) {
    json taken = json::object();
    for (const auto& spec : specs) {
        const json* value = nullptr;
        if (args.is_object()) {
            if (auto it = args.find(spec.key); it != args.end()) value = &*it;
        }
        const bool optional = spec.presence == Presence::Optional;
        if (!value) {
            if (optional) continue;
            return fail(fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", spec.key,
                                    name, name, spec.key));
        }
        // A null optional is left out, and a null required Any is kept as null. A null required
        // argument of any other type goes on to check and fails, for example "invalid type: null,
        // expected a string".
        if (value->is_null()) {
            if (optional) continue;
            if (spec.type == ArgType::Any) {
                taken[spec.key] = nullptr;
                continue;
            }
        }
        if (auto reason = check(spec.type, *value))
            return fail(fmt::format("invalid args `{}` for command `{}`: {}", spec.key, name, *reason));
        // Integers are stored as signed so that Args::opt_integer reads them back unchanged.
        if (spec.type == ArgType::Integer) taken[spec.key] = value->get<std::int64_t>();
        else taken[spec.key] = *value;
    }
    return Args(std::move(taken));
}

}  // namespace oskra
