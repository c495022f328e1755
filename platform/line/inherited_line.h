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

// Why descriptor `fd` cannot be the caller's line ("not open", "a plain file, not a
// connection", "a listening socket, not a connection", ...); empty when it can: a
// connected stream socket (its peer can be named, it does not listen), a terminal or a
// FIFO, open for both reading and writing.
std::string InheritedLineProblem(int fd);

// The line on `fd`; check InheritedLineProblem first.
std::unique_ptr<CallerLine> MakeInheritedLine(int fd);

}  // namespace platform
