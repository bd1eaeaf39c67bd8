/*
 * Moves the work to the heap and runs it once on the default main context, immediately when
 * already there; the destroy callback deletes it.
 */
#include "shell/main_thread.hpp"

#include <glib.h>

namespace oskra {

void run_on_main(std::function<void()> work) {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace oskra
