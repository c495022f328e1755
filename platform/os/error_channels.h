#pragma once
// Where a failure's one line may go. A BBS that runs the door on a pseudo-terminal often
// gives it that terminal, the caller's screen, as standard error too: the line must then
// go where the caller cannot see it, the system log.
#include <string_view>

namespace platform {

// True when both descriptors are open and refer to the same file (the same terminal,
// socket, pipe or plain file, whichever descriptor it was reached through).
bool IsSameFile(int fd_a, int fd_b);

// One line in the system log (syslog, facility user, priority error), tagged with
// `program` and the process id. Nothing happens where no logger listens.
void LogToSystemLog(std::string_view program, std::string_view line);

}  // namespace platform
