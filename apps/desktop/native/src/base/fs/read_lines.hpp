#pragma once
// Reading a child's pipe line by line as it writes, without waiting for its end.
#include <cerrno>
#include <string>
#include <string_view>
#include <type_traits>

#include <unistd.h>

namespace oskra {

// Calls `on_line` with each line (without "\n" or "\r\n") until the end of the pipe, a read error,
// or `on_line` returning false, then closes the descriptor.
template <class OnLine>
void for_each_line(int fd, OnLine&& on_line) {
    const auto deliver = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if constexpr (std::is_same_v<std::invoke_result_t<OnLine&, std::string_view>, bool>) return on_line(line);
        else {
            on_line(line);
            return true;
        }
    };
    std::string pending;
    char buffer[8192];
    bool more = true;
    while (more) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t nl; more && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
            more = deliver(std::string_view(pending.data() + start, nl - start));
        pending.erase(0, start);
    }
    if (more && !pending.empty()) deliver(pending);
    ::close(fd);
}

}  // namespace oskra
