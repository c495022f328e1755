// A caller on a UTF-8 terminal: the door finds it out by itself and translates, so the
// caller sees exactly the glyphs a code page 437 terminal shows, cell for cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

struct CallerRun {
  TempDir dir{"varnok-utf8"};
  std::unique_ptr<DoorProcess> door;

  // The door up to the board after a few turns, for a terminal of either kind.
  void PlayToTheBoard(bool utf8, const std::vector<std::string>& words = {}) {
    dir.Write("VARN.CFG", "DOOR.SYS\r\nLinux BBS\r\nSys\r\nOp\r\n0,9,VARN.BUL\r\n");
    dir.Write("DOOR.SYS", testing_support::LinuxDoorSys("Utf Caller", 60));
    dir.Write("VARN.USR", "\"12-22-2026\",\"Utf Caller\",0\r\n");
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    options.args = {"VARN.CFG", "FD"};
    options.args.insert(options.args.end(), words.begin(), words.end());
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "dumb"}};
    options.utf8_terminal = utf8;
    door = std::make_unique<DoorProcess>(options);
    ScriptedCaller caller;
    while (caller.step() < ScriptedCaller::kFirstTurn + 8)
      ASSERT_TRUE(caller.PlayStep(*door)) << caller.why();
    ASSERT_TRUE(caller.WaitReady(*door)) << caller.why();
  }
};

bool SameCell(const testing_support::TerminalCell& a, const testing_support::TerminalCell& b) {
  return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

TEST(Utf8Caller, SeesTheBoardCellForCellAsACodePage437Caller) {
  CallerRun cp437, utf8;
  cp437.PlayToTheBoard(false);
  utf8.PlayToTheBoard(true);
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_TRUE(SameCell(cp437.door->terminal.Cell(row, col), utf8.door->terminal.Cell(row, col)))
          << "row " << row << ", column " << col << "\n"
          << cp437.door->terminal.Screen() << "\n"
          << utf8.door->terminal.Screen();
  // The frames are there: box drawing, not the bytes of its UTF-8 taken one by one.
  EXPECT_EQ(utf8.door->terminal.Cell(3, 1).ch, 0xda);  // the title box's corner
  // The UTF-8 caller got UTF-8: the corner's three bytes, never the byte 0xDA itself.
  EXPECT_NE(utf8.door->transcript.find("\xe2\x94\x8c"), std::string::npos);
  EXPECT_EQ(utf8.door->transcript.find('\xda'), std::string::npos);
  utf8.door->HangUp();
  cp437.door->HangUp();
  EXPECT_EQ(utf8.door->WaitForExit(), 0);
  EXPECT_EQ(cp437.door->WaitForExit(), 0);
}

TEST(Utf8Caller, Cp437OnTheCommandLineSendsCodePage437ToAnyTerminal) {
  // A host that translates for its callers itself (Synchronet) says CP437: the door sends
  // code page 437 whatever the terminal would answer.
  CallerRun run;
  run.PlayToTheBoard(true, {"CP437"});
  EXPECT_EQ(run.door->transcript.find("\xe2\x94\x80"), std::string::npos);  // never asked
  EXPECT_NE(run.door->transcript.find('\xda'), std::string::npos);
}

}  // namespace
