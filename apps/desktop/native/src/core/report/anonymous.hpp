#pragma once
// The usage report is handed on as anonymous: the files it copies leave out what names the user or
// ties the report to their texts. A path under the home folder names the user, so the home folder
// becomes "~"; a mapping id the log names is left out.
#include <string>
#include <vector>

namespace oskra {

// The home folders whose paths are shortened: HOME when it is set and valid UTF-8, and the
// account's own from the password database, each without trailing slashes; longest first. The
// root folder is never one.
std::vector<std::string> home_folders();

// One line of a copied file, made anonymous in place.
void anonymize_line(std::string& line, const std::vector<std::string>& homes);

}  // namespace oskra
