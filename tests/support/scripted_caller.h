#pragma once
// A caller who plays one whole game of varn10 by a fixed script, one step at a time, so
// that a test can stop at any step (to hang up there) or hold many doors at the same step
// (to let them finish together). The door must run with the rolls kRolls: 1 to 6 in turn,
// each put into the first pyramid with that cell free, so 24 turns clear all four
// pyramids and the 25th roll (the fifth 1) ends the game with kScore in the score file.
#include <string>

#include "support/door_process.h"

namespace testing_support {

class ScriptedCaller {
 public:
  static constexpr const char* kRolls = "1,2,3,4,5,6";
  static constexpr long kScore = 10840;  // 7840 on the board, 3000 for clearing all four

  // The steps: title, instructions offer, 24 turns, game over, high scores offer, another
  // game offer, the farewell's press-ENTER. After the last one the door ends.
  static constexpr int kFirstTurn = 2;
  static constexpr int kLastTurn = kFirstTurn + 23;
  static constexpr int kSteps = kLastTurn + 5;

  // Waits until the door asks for this step's key. False (with the screen in `why`) when
  // the door ended or the time passed first.
  bool WaitReady(DoorProcess& door, int timeout_ms = 10000);
  // The same test on what the terminal shows now, without waiting (for a test that reads
  // many doors itself).
  bool Ready(const CallerTerminal& t);
  // The key of this step; the step then moves on.
  std::string TakeKey();
  // Both, and the key typed.
  bool PlayStep(DoorProcess& door, int timeout_ms = 10000);

  int step() const { return step_; }
  bool done() const { return step_ >= kSteps; }
  const std::string& why() const { return why_; }

 private:
  bool Shows(const CallerTerminal& t) const;  // this step's question is on the screen
  int step_ = 0;
  std::string previous_number_;
  int next_key_ = 0;
  bool filled_[4][6] = {};
  std::string why_;
};

// A DOOR.SYS of a Linux BBS for a native door: 52 lines with bare LF line ends, the
// caller `name` with `minutes` left.
std::string LinuxDoorSys(const std::string& name, int minutes = 60);
// The line of a drop file (1-based), without its line end; empty when it has none.
std::string LineOf(const std::string& text, int number);
// The number of lines, and whether every one ends in CR LF.
int LineCount(const std::string& text);
bool AllCrLf(const std::string& text);

}  // namespace testing_support
