#pragma once
// Door start-up: command tail, local mode, configuration file, drop file, status line,
// the caller line.
#include <optional>
#include <string>
#include <string_view>

#include "door/door.h"

namespace door {

// Runs the start-up in its order. `command_tail` is the command line after the program
// name, words joined by blanks. On return the caller record is filled and, unless the
// run is local, the line is open and door.config is open after the framework's lines.
void DoorStartup(Door& door, const std::string& command_tail);

// The part of the command tail the flags are looked for in, upper-cased: the words after
// the configuration path, so that a path such as /usr/local/games/varnok/VARN.CFG or
// /srv/fdoors/VARN.CFG triggers nothing. A tail whose first word is LOCAL names no
// configuration file and is all flags.
std::string CommandFlags(std::string_view command_tail);
// The command tail's flags: stores the upper-cased tail and its flags (CommandFlags) and
// sets irq_number and fossil_mode in `state`. Every test is a substring test on the
// flags.
void ReadCommandTail(DoorState& state, const std::string& command_tail);
// True when the flags ask for a local run (the word LOCAL).
bool LocalRequested(const DoorState& state);
// What follows `word` ("PORT=") among the flags, up to the next blank; nullopt when the
// flags hold no such word.
std::optional<std::string> WordValue(const DoorState& state, std::string_view word);
// The value of the word PORT=<n> among the flags (the BBS's TCP port on 127.0.0.1 that
// the caller's connection comes from), or nullopt without such a word.
std::optional<std::string> PortWord(const DoorState& state);
// The configuration file's path as typed: the command tail's first word, unless that is
// the word LOCAL (empty then).
std::string ConfigurationPath(const std::string& command_tail);
// True when the configuration file names a DOOR32.SYS (the caller then comes on a
// descriptor of the BBS's, and standard input, output and error are the BBS's own, so
// the door must not take them for its console). Reads only line 1; false when the file
// cannot be read (the start-up reports that itself).
bool ConfigurationNamesDoor32(const std::string& command_tail);
// Configuration line 1: trimmed, upper-cased, then %PCBDRIVE%, %PCBDIR%, %PCBNODE% and
// %WCNODEID% replaced at their first occurrence by the environment's values.
std::string DropFilePathFromConfig(const std::string& line);
// The same path in the case it was written in (the error trap's report names the file as
// the sysop wrote it).
std::string DropFilePathAsWritten(const std::string& line);
// A path in the drop file's directory as the report names it: in the case configuration
// line 1 has it, when it is the upper-cased drop-file path or lies beside it.
std::string DropFilePathForReport(const Door& door, const std::string& path);
// Opens (or re-opens, for the port refresh) the caller line as configured; a driver that
// does not answer 6484, or a port that cannot be opened, ends the door through the
// "Fossil driver not initialized!" message and DoorExit "Y".
void OpenCallerLine(Door& door);

}  // namespace door
