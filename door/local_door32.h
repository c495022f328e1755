#pragma once
// A DOOR32.SYS that says "local" (comm type 0: no caller's connection) for a door the
// sysop did not start locally: a BBS set to hand the caller over standard input and
// output (Synchronet's I/O method "Standard") writes it so, and the caller would face a
// blank screen until the door gave up on an idle keyboard.
#include "door/door.h"

namespace door {

// After the drop file has been read: when it is a DOOR32.SYS of comm type 0 and the
// command line has none of LOCAL, FD or PORT=, the run ends in the error trap (52, "Bad
// File Number"), whose line on standard error (the BBS's log) says what the drop file
// says and what to set. Returns otherwise.
void RefuseLocalDoor32(Door& door);

}  // namespace door
