// `varn10 LOCAL` in a sysop's terminal window smaller than the 80 x 25 screen: the door
// shows what fits and says so on the window's last row, and draws the whole screen as
// soon as the window is made large enough.
#include <gtest/gtest.h>

#include <string>

#include "support/door_process.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::TempDir;

struct SizeCase {
  const char* name;
  int rows;
  int cols;
};

class LocalTerminal : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LocalTerminal, TooSmallIsSaidOnOneRowAndTheScreenComesWhenItGrows) {
  const SizeCase& c = GetParam();
  TempDir dir("varnok-local");
  dir.Write("VARN.USR", "\"12-22-2026\",\"SysOp\",0\r\n");
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"LOCAL"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", "1"},
                 {"TERM", "xterm-256color"},
                 {"LANG", "C.UTF-8"}};
  options.line = LineKind::kPty;
  options.utf8_terminal = true;  // the sysop's terminal window
  options.rows = c.rows;
  options.cols = c.cols;
  DoorProcess door(options);

  const std::string note = "This terminal is " + std::to_string(c.cols) + " x " +
                           std::to_string(c.rows) + "; the door's screen needs 80 x 25.";
  ASSERT_TRUE(door.WaitFor([&](const CallerTerminal& t) {
    return t.Row(c.rows).find(note) != std::string::npos &&
           t.Row(7).find("Varnok v1.0") != std::string::npos;
  })) << door.terminal.Screen();
  // One row says so; the rest is the screen as far as it fits.
  for (int row = 1; row < c.rows; ++row)
    EXPECT_EQ(door.terminal.Row(row).find("This terminal"), std::string::npos);

  door.Resize(25, 80);
  ASSERT_TRUE(door.WaitFor([](const CallerTerminal& t) {
    return !t.Contains("This terminal is") && t.Row(24).find("SysOp") != std::string::npos &&
           t.Row(25).find("HOME=Help") != std::string::npos &&
           t.Row(7).find("Varnok v1.0") != std::string::npos;
  })) << door.terminal.Screen();

  // And the door plays on as ever: the title, no instructions, quit at the board.
  door.Type("\r");
  ASSERT_TRUE(door.WaitForText("Would you like to view the instructions"))
      << door.terminal.Screen();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("Number To Play")) << door.terminal.Screen();
  door.Type("q");
  ASSERT_TRUE(door.WaitForText("Press <ENTER> to continue:")) << door.terminal.Screen();
  door.Type("\r");
  EXPECT_EQ(door.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LocalTerminal,
                         ::testing::Values(SizeCase{"TwentyFourRows", 24, 80},
                                           SizeCase{"TwentyRows", 20, 80},
                                           SizeCase{"SixtyColumns", 25, 60}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
