#pragma once
// The name the game knows the caller by, in its files and lists.
#include <string>

#include "door/door.h"

namespace door {

// The drop file's alias (handle) when the sysop asked for it with the word ALIAS after
// the configuration path and the drop file has one; the caller's real name otherwise.
std::string PlayerName(const Door& door);

}  // namespace door
