/*
 * Fills the buffer from the kernel's getrandom source, looping over short reads until every byte
 * is set or a real error stops it.
 */
#include "core/random.hpp"

#include <cerrno>

#include <sys/random.h>

#include "base/fs/os_error.hpp"

namespace oskra {

[[nodiscard]] Result<void> random_bytes(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            // An interrupted call wrote nothing, so the loop retries from the same offset.
            if (errno == EINTR) continue;
            return fail(os_error_text(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace oskra
