#pragma once
// The line numbers each unit's failure handler hands to the error trap. They only need
// to be stable; the drop-file readers' codes (20..130) are fixed by the readers. The
// drawing helpers and the input and sysop units do no file or device work that can fail.
#include "dropfile/dispatch.h"

namespace door::error_line {
inline constexpr int kStartup = 1000;                       // configuration file, command tail
inline constexpr int kInheritedLine = 1010;                 // DOOR32.SYS's connection handle
inline constexpr int kPortLine = 1020;                      // the BBS's port (PORT=)
inline constexpr int kExit = dropfile::kWriteBackLineCode;  // DoorExit and the write-back
inline constexpr int kDisplay = 1400;                       // DisplayTextFile
inline constexpr int kGame = 2000;                          // the game's own file steps
}  // namespace door::error_line
