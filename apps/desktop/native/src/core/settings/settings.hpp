#pragma once
// The settings file <data>/oskra-settings.json: one JSON object, read whole and rewritten whole.
// Every read-modify-write holds one process-wide lock, and writes go to a temporary file that is
// renamed over the old one, so concurrent commands never lose keys and a crash never empties it.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace oskra {

nlohmann::json load_settings(const std::string& data_dir);
void update_setting(const std::string& data_dir, const std::string& key, const nlohmann::json& value);
std::string install_id(const std::string& data_dir);
std::vector<std::string> load_countries_setting(const std::string& data_dir);
std::string load_intensity_setting(const std::string& data_dir);
// Developer mode counts as on only when `devMode` is the JSON value true.
bool load_dev_mode(const std::string& data_dir);

}  // namespace oskra
