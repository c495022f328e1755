#pragma once
// The two ways out: the orderly exit with farewell and drop-file write-back, and the
// error trap with its local message and LINTEL.ERR line. Both end by throwing
// ProgramEnd, which main turns into the program's end: exit code 0 after the orderly
// exit, kErrorTrapExitCode after the error trap (a BBS or script can tell a failure
// from a normal end).
#include <string>
#include <string_view>

#include "door/door.h"

namespace door {

inline constexpr int kErrorTrapExitCode = 1;

[[noreturn]] void DoorExit(Door& door, std::string mode);
// `subject` names the file or the connection concerned, for the one line the program
// writes to standard error as it ends (door.state.error_report).
[[noreturn]] void ErrorTrap(Door& door, int line, int error, std::string_view subject = {});

// The blanks that centre a farewell text for a plain caller: (80 - length) / 2, the
// text cut to 78 characters, rounded half to even.
int FarewellPad(const std::string& text);

// Thrown by CarrierLost when the carrier drops while the door is already leaving; the
// exit catches it and carries on with the write-back.
struct CarrierLostWhileExiting {};

// The message the error trap shows for an error number ("Undefined error" for others).
std::string ErrorMessage(int error);
// The LINTEL.ERR line, CR LF included.
std::string ErrorLogLine(int error, int line, const common::CivilTime& now);
// The report for standard error, without the program's name and line end:
// "error 53 (File not found): /sbbs/node1/DOOR.SYS"; control bytes in the subject become
// "?".
std::string ErrorReport(int error, std::string_view subject);

}  // namespace door
