#pragma once
// The data folder holds the log, the usage records, the settings, the mapping store and the audit
// database (censored previews and the paths of every finding): only its owner may read it. What
// the program and its service write there is created owner-only; this takes the group's and
// others' rights off what an earlier version left readable.
#include <string>

namespace oskra {

// Makes the data folder owner-only, and the files and folders the program and its service keep in
// it. Anything else in the folder, and anything that is a link or another user's, is left as it
// is. Never fails: what cannot be changed stays as it was.
void tighten_data_dir(const std::string& data_dir);

}  // namespace oskra
