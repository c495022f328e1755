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

// The command tail's flags: stores the upper-cased tail and sets irq_number and
// fossil_mode in `state`. Every test is a substring test on the whole tail.
void ReadCommandTail(DoorState& state, const std::string& command_tail);
// Configuration line 1: trimmed, upper-cased, then %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID% replaced at their first occurrence by the environment's values.
std::string DropFilePathFromConfig(const std::string& line);
// Opens (or re-opens, for the port refresh) the caller line as configured; a driver that
// does not answer 6484, or a port that cannot be opened, ends the door through the
// "Fossil driver not initialized!" message and DoorExit "Y".
void OpenCallerLine(Door& door);

}  // namespace door
