#pragma once
// The agent surface: how AI coding tools are paired with the local masking service.
#include "agent/locations.hpp"
#include "agent/options.hpp"
#include "agent/pairing_file.hpp"
#include "agent/plugin_folder.hpp"
