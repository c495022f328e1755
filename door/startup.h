#pragma once
// Door start-up: command tail, local mode, configuration file, drop file, status line,
// the caller line.
#include <string>

#include "door/door.h"

namespace door {

// Runs the start-up in its order. `command_tail` is the command line after the program
// name, words joined by blanks. On return the caller record is filled and, unless the
// run is local, the line is open and door.config is open after the framework's lines.
void DoorStartup(Door& door, const std::string& command_tail);

}  // namespace door
