// The platform operations of the page bridge (docs/page-bridge.md): what each takes. The shell
// binds a handler to each by name and refuses to start with one left unbound.
#include "core/commands/groups.hpp"

namespace oskra {

void register_shell_operations(Registry& registry) {
    const ArgSpec title{"title", ArgType::Text, Presence::Optional};
    const ArgSpec kind{"kind", ArgType::Text, Presence::Optional};
    const std::vector<ArgSpec> question{{"text", ArgType::Text},
                                        title,
                                        kind,
                                        {"okLabel", ArgType::Text, Presence::Optional},
                                        {"cancelLabel", ArgType::Text, Presence::Optional}};
    registry.add(ShellOperation{"dialog.open",
                                {{"directory", ArgType::Boolean, Presence::Optional},
                                 {"multiple", ArgType::Boolean, Presence::Optional},
                                 title,
                                 {"defaultPath", ArgType::Text, Presence::Optional},
                                 {"filters", ArgType::Any, Presence::Optional}}});
    registry.add(ShellOperation{"dialog.message", {{"text", ArgType::Text}, title, kind}});
    registry.add(ShellOperation{"dialog.ask", question});
    registry.add(ShellOperation{"dialog.confirm", question});
    registry.add(ShellOperation{"openUrl", {{"url", ArgType::Text}}});
    registry.add(ShellOperation{"clipboard.writeText", {{"text", ArgType::Text}}});
    registry.add(ShellOperation{"window.startDragging", {}});
    registry.add(ShellOperation{"window.toggleMaximize", {}});
    // Checked by the window itself, which says what it wants of each.
    registry.add(ShellOperation{"window.setSize", {{"width", ArgType::Any}, {"height", ArgType::Any}}});
    registry.add(ShellOperation{"app.version", {}});
    registry.add(ShellOperation{"updater.check", {}});
    registry.add(ShellOperation{"updater.downloadAndInstall", {}});
}

}  // namespace oskra
