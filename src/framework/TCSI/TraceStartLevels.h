// Default levels by channel name for the program's start options. A start level reaches every
// channel of that name that exists and every one made later under that name (a script's
// channel is made when the script loads), as its default level.
#pragma once

#include <cstdint>
#include <string>

namespace TCSI {

// True when a channel of the name exists now.
bool setStartLevel(const std::string& name, std::int32_t level);
// Forgets the start levels; channels keep the levels they have.
void clearStartLevels();

}  // namespace TCSI
