#include "core/report/anonymous.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include <pwd.h>
#include <unistd.h>

#include "base/text/debug_quote.hpp"
#include "base/text/utf8.hpp"

namespace oskra {
namespace {

constexpr std::string_view kMappingKey = "mappingId=";
constexpr std::string_view kLeftOut = "(left out)";

// A character that continues a file name or a path: a home folder followed by one is the start of
// another name ("/home/al" in "/home/alice"), and one before it puts it inside another path.
bool continues_name(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '.' || c == '_' || c == '-' || u >= 0x80;
}

void replace_home(std::string& line, const std::string& home) {
    for (std::size_t at = line.find(home); at != std::string::npos; at = line.find(home, at)) {
        const std::size_t end = at + home.size();
        const bool inside = (at > 0 && (continues_name(line[at - 1]) || line[at - 1] == '/')) ||
                            (end < line.size() && continues_name(line[end]));
        if (inside) {
            at = end;
            continue;
        }
        line.replace(at, home.size(), "~");
        at += 1;
    }
}

// The value after "mappingId=": a quoted text (with its escapes), or a bare word such as None.
void leave_out_mapping_ids(std::string& line) {
    for (std::size_t at = line.find(kMappingKey); at != std::string::npos; at = line.find(kMappingKey, at)) {
        const std::size_t from = at + kMappingKey.size();
        std::size_t end = from;
        if (end < line.size() && line[end] == '"') {
            for (++end; end < line.size() && line[end] != '"'; ++end)
                if (line[end] == '\\') ++end;
            end = std::min(end + 1, line.size());
        } else {
            while (end < line.size() && line[end] != ' ') ++end;
        }
        if (std::string_view(line).substr(from, end - from) == "None") {
            at = end;
            continue;
        }
        line.replace(from, end - from, kLeftOut);
        at = from + kLeftOut.size();
    }
}

void add_home(std::vector<std::string>& homes, std::string home) {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.size() <= 1 || !is_valid_utf8(home)) return;
    if (std::ranges::find(homes, home) == homes.end()) homes.push_back(std::move(home));
}

}  // namespace

std::vector<std::string> home_folders() {
    std::vector<std::string> homes;
    if (const char* home = std::getenv("HOME")) add_home(homes, home);
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        add_home(homes, found->pw_dir);
    std::ranges::sort(homes, [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return homes;
}

void anonymize_line(std::string& line, const std::vector<std::string>& homes) {
    leave_out_mapping_ids(line);
    for (const std::string& home : homes) {
        replace_home(line, home);
        // As a log line quotes it, when that differs (a quote or a backslash in the name).
        const std::string quoted = debug_quote(home);
        if (const std::string inner = quoted.substr(1, quoted.size() - 2); inner != home) replace_home(line, inner);
    }
}

}  // namespace oskra
