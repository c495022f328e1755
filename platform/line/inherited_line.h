#pragma once
// The caller's connection as the BBS leaves it open in the door: an inherited descriptor
// named by DOOR32.SYS (a TCP or Unix-domain socket, a pseudo-terminal or serial device,
// a pipe or FIFO). The door never closes it, not even for a port refresh: closing it would
// drop the caller for good. A terminal there is made raw while the line is open and put
// back as it was, as on the standard-I/O line.
#include <memory>
#include <string>

#include "platform/line/caller_line.h"

namespace platform {

// Why descriptor `fd` cannot be the caller's line ("not open", "a regular file", ...);
// empty when it can.
std::string InheritedLineProblem(int fd);

// The line on `fd`; check InheritedLineProblem first.
std::unique_ptr<CallerLine> MakeInheritedLine(int fd);

}  // namespace platform
