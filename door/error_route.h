#pragma once
// Where the error trap's report may go when the caller's line is the door's own standard
// output or input (FD, or a DOOR32.SYS handle naming one of descriptors 0 to 2, as on
// WWIV's and Mystic's node terminals): nothing of it may reach the caller's screen.
#include <string>

#include "door/door.h"

namespace door {

// True when standard error is the caller's line: the same file as standard input or
// output with FD (unless LOCAL or PORT= says otherwise), or as the DOOR32.SYS handle the
// caller's connection is on.
bool StandardErrorIsTheCallersLine(const Door& door);

// Called once the door has ended: where standard error is the caller's line, the error
// trap's report goes to the system log instead, and door.state.error_report is emptied
// (LINTEL.ERR has the failure in any case). Elsewhere it leaves the report for standard
// error.
void DivertErrorReport(Door& door);

// True when the door cannot take standard I/O or its terminal for the sysop's console:
// the configuration file names a DOOR32.SYS (the BBS keeps them), or it cannot be read,
// so that nothing tells whether they are the caller's line (Mystic runs the door on the
// node's terminal). The start-up reports an unreadable file itself.
bool StandardIoMayBeTheBbss(const std::string& command_tail);

}  // namespace door
