// The program as the tests that drive it run it: the same as the shipped one, except that it
// chooses tray menu entries by the ids ("quit", "hide", "about"...) written to its standard input,
// one a line. A pipe, unlike a signal, cannot collide with the handlers the web engine installs
// for its own threads. The shipped program never reads its standard input.
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include <glib-unix.h>

#include "shell/run.hpp"
#include "shell/shell_app.hpp"

int main() {
    oskra::run([](oskra::ShellApp& app) {
        g_unix_fd_add(
            STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
            +[](int fd, GIOCondition, gpointer data) -> gboolean {
                static std::string pending;
                char buf[256];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
                if (n <= 0) return G_SOURCE_REMOVE;
                pending.append(buf, static_cast<std::size_t>(n));
                for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos; pending.erase(0, eol + 1))
                    static_cast<oskra::ShellApp*>(data)->on_tray_menu(std::string_view(pending).substr(0, eol));
                return G_SOURCE_CONTINUE;
            },
            &app);
    });
}
