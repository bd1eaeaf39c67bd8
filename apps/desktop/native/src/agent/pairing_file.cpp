/*
 * Builds the pairing record from a port, a token and the settings, turns it into fixed-layout JSON
 * by hand, and writes it to the config path. write() first creates the parent folder and tightens
 * it. It then removes any old file and creates a fresh one exclusively with mode 0600, then checks
 * the resulting mode before reporting success. remove() deletes the file at the same path.
 */
#include "agent/pairing_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "agent/fs.hpp"
#include "agent/locations.hpp"
#include "agent/options.hpp"
#include "base/fs/create_dirs.hpp"
#include "base/fs/os_error.hpp"
#include "base/fs/write_all.hpp"
#include "base/text/utf8.hpp"

namespace oskra::agent {

namespace {

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\t': out.append("\\t"); break;
            case '\n': out.append("\\n"); break;
            case '\f': out.append("\\f"); break;
            case '\r': out.append("\\r"); break;
            default:
                if (c < 0x20) out.append(fmt::format("\\u{:04x}", c));
                else out.push_back(ch);
        }
    }
    out.push_back('"');
}

// The folder that holds the token is the owner's alone, also when an earlier version made it
// readable by others. A link there, or a folder another user owns, is not this program's to change.
void secure_folder(const std::filesystem::path& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    // The 07700 mask clears the group and other bits but keeps the owner and set-id/sticky bits,
    // so 0755 becomes 0700. A failed chmod is ignored.
    if ((st.st_mode & 077) != 0) (void)::chmod(folder.c_str(), st.st_mode & 07700);
}

}  // namespace

// Combines the given port and token with the options read from settings. The version is always 1.
PairingFile pairing_for(std::uint16_t port, const std::string& token, const nlohmann::json& settings) {
    return PairingFile{
        .version = 1,
        .port = port,
        .token = token,
        .unmask_mode = unmask_mode(settings),
        .prompt_guard = prompt_guard(settings),
        .scope = Scope{.ignore = ignore_list(settings)},
    };
}

std::string serialize(const PairingFile& p) {
    std::string out;
    // The doubled braces are fmt's escape for a literal "{".
    out.append(fmt::format("{{\n  \"version\": {},\n  \"port\": {},\n  \"token\": ", p.version, p.port));
    append_json_string(out, p.token);
    out.append(",\n  \"unmaskMode\": ");
    append_json_string(out, p.unmask_mode);
    out.append(",\n  \"promptGuard\": ");
    append_json_string(out, p.prompt_guard);
    out.append(",\n  \"scope\": {\n    \"ignore\": ");
    // An empty list is written as [] on the same line. Otherwise each pattern gets its own line
    // indented six spaces, so ["a"] becomes "[\n      \"a\"\n    ]".
    if (p.scope.ignore.empty()) {
        out.append("[]");
    } else {
        out.append("[");
        for (std::size_t i = 0; i < p.scope.ignore.size(); ++i) {
            out.append(i == 0 ? "\n      " : ",\n      ");
            append_json_string(out, p.scope.ignore[i]);
        }
        out.append("\n    ]");
    }
    out.append("\n  }\n}");
    return out;
}

[[nodiscard]] Result<std::filesystem::path> write(std::uint16_t port, const std::string& token,
                                                  const nlohmann::json& settings) {
    auto path = config_path();
    const auto parent = path.parent_path();
    if (parent.empty()) return fail("no parent directory");
    // The folder chain is created with kOwnerOnlyDir. secure_folder then narrows the last folder
    // as well, in case it already existed with looser bits.
    if (int err = make_directories(parent, kOwnerOnlyDir); err != 0)
        return fail(fmt::format("cannot create {}: {}", path_text(parent), os_error_text(err)));
    secure_folder(parent);

    const std::string text = serialize(pairing_for(port, token, settings));

    // The old file goes first, so that a link at the path is removed rather than followed and the
    // new file is born owner-only instead of inheriting a looser mode.
    ::unlink(path.c_str());
    // O_EXCL and O_NOFOLLOW make the open fail on anything that reappeared at the path after the
    // unlink, such as a link or a file, rather than writing through it. The umask can only narrow
    // the requested 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(fmt::format("cannot write {}: {}", path_text(path), os_error_text(errno)));
    FdGuard guard{fd};
    if (!write_all(fd, text)) {
        const int err = errno;  // before path_text, which may allocate
        return fail(fmt::format("cannot write {}: {}", path_text(path), os_error_text(err)));
    }
    // fchmod on the open descriptor sets exactly 0600 even if the umask removed owner bits. The
    // fstat check that follows fails the write if any group or other bit is still set; the file is
    // left in place in that case.
    if (::fchmod(fd, 0600) != 0)
        return fail(fmt::format("cannot secure {}: {}", path_text(path), os_error_text(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0) return fail(os_error_text(errno));
    // {:o} prints octal with no leading zero, so a file left at 0644 is reported as "mode 644".
    const unsigned bits = st.st_mode & 0777;
    if ((bits & 077) != 0)
        return fail(fmt::format("{} ended up mode {:o}; the agent surface needs it owner-only", path_text(path), bits));
    return path;
}

// unlink removes the entry itself, so a link at the path goes while its target stays.
void remove() { ::unlink(config_path().c_str()); }

}  // namespace oskra::agent
