#pragma once
// Which terminal is whose: a BBS that runs the door on a pseudo-terminal makes that
// pseudo-terminal the door's controlling terminal, so /dev/tty opens and is the
// caller's line. These checks tell the local console when it must stay headless.
namespace platform {

// True when `fd` is the process's controlling terminal (by session, by the foreground
// group only the controlling terminal tells, or by the device number the kernel reports
// for the controlling terminal).
bool IsControllingTerminal(int fd);

}  // namespace platform
