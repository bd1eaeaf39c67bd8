#pragma once
// One message a line, to standard error and <data>/oskra-desktop.log. Never fails, never throws.
// Messages carry counts, lengths, file names and mapping ids, never text, values or tokens.
#include <string>

namespace oskra {

void log_line(const std::string& data_dir, const std::string& message);
void append_line(const std::string& path, const std::string& line);

}  // namespace oskra
