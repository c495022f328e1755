#pragma once
// The line numbers each unit's failure handler hands to the error trap. They only need
// to be stable; the drop-file readers' codes (20..130) are fixed by the readers.
namespace door::error_line {
inline constexpr int kStartup = 1000;  // configuration file, command tail
inline constexpr int kInput = 1100;    // InputLine and its checks
inline constexpr int kSysop = 1200;    // sysop console
inline constexpr int kExit = 1300;     // DoorExit and the drop-file write-back
inline constexpr int kDisplay = 1400;  // PrintAt, DisplayTextFile
inline constexpr int kBoxit = 1500;
inline constexpr int kLines = 1600;
inline constexpr int kClreol = 1700;
inline constexpr int kClrmol = 1800;
inline constexpr int kGame = 2000;  // the game's own file steps
}  // namespace door::error_line
