#include "core/log/log.hpp"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "base/fs/create_dirs.hpp"
#include "base/fs/write_all.hpp"
#include "core/paths/paths.hpp"

namespace oskra {

namespace {

// One write(2) of the whole line on an O_APPEND descriptor: lines from threads that log at the
// same moment land whole, one after the other, without a lock. Owner-only from the first byte: the
// log names files and the usage files count what was found in them.
void append_to(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kOwnerOnlyFile);
    if (fd < 0) return;
    (void)write_all(fd, line);
    ::close(fd);
}

}  // namespace

void log_line(const std::string& data_dir, const std::string& message) {
    const std::string line = message + "\n";
    (void)write_all(STDERR_FILENO, line);
    create_dirs(data_dir, kOwnerOnlyDir);
    append_to(data_path(data_dir, "oskra-desktop.log"), line);
}

void append_line(const std::string& path, const std::string& line) {
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) create_dirs(parent.string(), kOwnerOnlyDir);
    append_to(path, line + "\n");
}

}  // namespace oskra
