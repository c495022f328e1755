#pragma once
// The real varn10, started as a BBS starts a native door: in its own directory, with the
// caller's line as its standard input and output (a socket pair here) and "FD" on the
// command line. The test plays the caller through an independent terminal.
#include <filesystem>
#include <map>
#include <string>

#include "support/door_process.h"

namespace e2e {

namespace fs = std::filesystem;

// A temporary game directory, removed at the end.
class GameDir : public testing_support::TempDir {
 public:
  GameDir() : TempDir("varnok-e2e") {}
  bool Exists(const std::string& name) const { return fs::exists(path() / name); }
};

// A DOOR.SYS for "Test Caller" on COM1 with colour, bare LF line ends.
std::string DoorSysText();
// VARN.CFG: the framework's four lines, then the game's fields.
std::string ConfigText(const std::string& game_fields);

// varn10 with `args` (split at blanks) in `dir` on a socket pair; env holds extra
// variables. With clock_control the door's test clock is moved by AdvanceClock.
class DoorRun : public testing_support::DoorProcess {
 public:
  DoorRun(const fs::path& dir, const std::string& args,
          const std::map<std::string, std::string>& env, bool clock_control = false);
};

// Where the board shows things on the caller's screen: the number field, and the column
// and row of cell `cell` (1..6) of pyramid `pyramid` (0 for A .. 3 for D).
std::string NumberField(const testing_support::CallerTerminal& t);
int CellCol(int pyramid, int cell);
int CellRow(int cell);

// The title screen (ENTER) and the instructions offer (declined), as a caller passes them.
void PassTitleAndInstructions(testing_support::DoorProcess& run);
// A game whose every roll is a 6 (VARNOK_TEST_ROLLS "6"): the four cells 6 filled, the
// fifth 6 ends it with no pyramid cleared; ENTER at "Thats all folks!".
void PlayGameToItsEnd(testing_support::DoorProcess& run);

}  // namespace e2e
