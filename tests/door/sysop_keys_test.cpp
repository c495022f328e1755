// The sysop's keys: time and level, the flag toggles, the exit flag, the display switch,
// ESC outside a chat and the orderly exit from F8.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "door/door.h"
#include "door/input.h"
#include "door/sysop.h"
#include "support/memory_drop_file_io.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;
using testing_support::TestDoorOptions;

// An extended key's code is 256 times its second byte: the console's "\0H" has H, 72, and 72 * 256
// = 18432 is kUp. A plain character or ESC is just its own byte value.
constexpr int kEsc = 27;
constexpr int kAltX = 11520;
constexpr int kAltN = 12544;
constexpr int kF1 = 15104;
constexpr int kF3 = 15616;
constexpr int kF4 = 15872;
constexpr int kF6 = 16384;
constexpr int kF7 = 16640;
constexpr int kF8 = 16896;
constexpr int kF9 = 17152;
constexpr int kF10 = 17408;
constexpr int kHome = 18176;
constexpr int kUp = 18432;
constexpr int kLeft = 19200;
constexpr int kRight = 19712;
constexpr int kDown = 20480;
constexpr int kEnd = 20224;

// Rows and columns count from 1, so column 70 becomes string offset 69. Minutes are read from four
// cells and are right-aligned, which is why the expected texts carry leading blanks.
std::string Cells(const door::Door& door, int row, int col, int length) {
  return door.console.screen().RowText(row).substr(static_cast<size_t>(col - 1),
                                                   static_cast<size_t>(length));
}

// Logon and door start are the same minute, so no time is used up yet and the status line drawn
// here starts every test at the full 60 minutes.
class SysopKeys : public ::testing::Test {
 protected:
  SysopKeys() {
    auto& c = td->caller;
    c.minutes_allowed = 60;
    c.security_level = 110;
    c.logon_minute = 15 * 60;
    td->state.door_start_minute = 15 * 60;
    door::DrawStatusLine(*td);
  }
  TestDoor td;
};

// time_adjust counts minutes taken away, so each Up lowers it by 5. Three presses make it -15, and
// 60 - (-15) = 75; one Down brings it to -10 and the line to 70.
TEST_F(SysopKeys, UpThreeTimesShowsFifteenMoreMinutesAtOnce) {
  EXPECT_EQ(Cells(*td, 25, 70, 4), "  60");
  for (int i = 0; i < 3; ++i) door::HandleSysopKey(*td, kUp);
  EXPECT_EQ(td->caller.time_adjust, -15);
  EXPECT_EQ(td->caller.minutes_left, 75);
  EXPECT_EQ(Cells(*td, 25, 70, 4), "  75");
  door::HandleSysopKey(*td, kDown);
  EXPECT_EQ(Cells(*td, 25, 70, 4), "  70");
  // Status changes are for the sysop only; a single byte sent to the caller would fail here.
  EXPECT_EQ(td.ReadCaller(), "");
}

// Here the keys go in as raw console bytes and InputLine has to pass them on. Three Ups give 75
// minutes, one Right turns level 110 into 111, and none of it may end up in the text being
// entered, which ENTER closes empty.
TEST_F(SysopKeys, KeysTypedAtTheConsoleReachTheTableThroughInputLine) {
  for (int i = 0; i < 3; ++i) td->console.PushKey(std::string("\0H", 2));
  td->console.PushKey(std::string("\0\x4d", 2));  // Right
  td->console.PushKey("\r");
  door::InputLine(*td, 10, 0, 15, 0, 0, "", 11, 0, 0, 0, 1);
  EXPECT_EQ(td->state.input_text, "");
  EXPECT_EQ(Cells(*td, 25, 70, 4), "  75");
  EXPECT_EQ(Cells(*td, 25, 15, 10), "Sec(0)=111");
}

// Thirteen presses add 65, five more than the 60 allowed. time_adjust keeps the full 65, while
// minutes_left stops at 0 instead of going to -5.
TEST_F(SysopKeys, DownBelowZeroLeavesNoMinutes) {
  for (int i = 0; i < 13; ++i) door::HandleSysopKey(*td, kDown);
  EXPECT_EQ(td->caller.time_adjust, 65);
  EXPECT_EQ(td->caller.minutes_left, 0);
  EXPECT_EQ(Cells(*td, 25, 70, 4), "   0");
}

TEST_F(SysopKeys, LeftAndRightChangeTheLevel) {
  door::HandleSysopKey(*td, kRight);
  door::HandleSysopKey(*td, kRight);
  door::HandleSysopKey(*td, kLeft);
  EXPECT_EQ(td->caller.security_level, 111);
  EXPECT_EQ(Cells(*td, 25, 15, 10), "Sec(0)=111");
  // The level has no floor at zero: Left from 0 gives -1, and the status line prints the sign.
  td->caller.security_level = 0;
  door::HandleSysopKey(*td, kLeft);
  EXPECT_EQ(td->caller.security_level, -1);
  EXPECT_EQ(Cells(*td, 25, 15, 9), "Sec(0)=-1");
}

TEST_F(SysopKeys, FlagKeysToggleAndShowTheHelp) {
  // The column is where the flag's letter stands on the help line. "F3=Print[" starts at column 3
  // and takes nine cells, so its letter is in column 12.
  struct Case {
    int key;
    int16_t dropfile::CallerRecord::*flag;
    int column;
  };
  const Case cases[] = {{kF3, &dropfile::CallerRecord::printer_on, 12},
                        {kF4, &dropfile::CallerRecord::page_bell_on, 24},
                        {kF7, &dropfile::CallerRecord::caller_alarm_on, 47}};
  for (const Case& c : cases) {
    // A reference to the record's own field, so setting it below prepares the state the key
    // handler sees, and the check after the key reads what the handler left.
    auto& flag = td->caller.*c.flag;
    // On is stored as -1. A 1 counts as off and also becomes -1, which a bitwise NOT would not
    // give, as it turns 1 into -2.
    for (const auto& [before, after, letter] :
         {std::tuple{0, -1, "Y"}, std::tuple{-1, 0, "N"}, std::tuple{1, -1, "Y"}}) {
      flag = static_cast<int16_t>(before);
      door::HandleSysopKey(*td, c.key);
      EXPECT_EQ(flag, after) << c.key << " from " << before;
      // The help is shown with the new state, also when it was up already.
      EXPECT_EQ(td->state.help_shown, 1);
      EXPECT_EQ(Cells(*td, 25, c.column, 1), letter) << c.key << " from " << before;
    }
  }
  EXPECT_EQ(td.ReadCaller(), "");
}

// The two lines share row 25, so each Home has to replace the other's text.
TEST_F(SysopKeys, HomeSwitchesBetweenStatusAndHelp) {
  door::HandleSysopKey(*td, kHome);
  EXPECT_EQ(Cells(*td, 25, 3, 8), "F3=Print");
  door::HandleSysopKey(*td, kHome);
  EXPECT_EQ(Cells(*td, 25, 60, 9), "HOME=Help");
}

// With the display off the keys work as always on the local screen, which the watchers
// see; only the sysop's own terminal does not show it.
TEST_F(SysopKeys, WithTheDisplayOffTheKeysStillKeepTheLocalScreen) {
  door::HandleSysopKey(*td, kF9);
  door::HandleSysopKey(*td, kF3);
  EXPECT_EQ(td->caller.printer_on, -1);
  EXPECT_EQ(Cells(*td, 25, 3, 11), "F3=Print[Y]");
  // F3 left the help up. Home goes back to the status line, where the minutes can be read at
  // column 70 after Up.
  door::HandleSysopKey(*td, kHome);
  door::HandleSysopKey(*td, kUp);
  EXPECT_EQ(td->caller.minutes_left, 65);
  EXPECT_EQ(Cells(*td, 25, 70, 4), "  65");
  EXPECT_EQ(td.ReadCaller(), "");
}

TEST_F(SysopKeys, AltXTwiceOnPcboardRestoresABlankFlag) {
  td->caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::PcboardSys);
  // The blank flag is one space, not an empty string, and the second Alt-X must bring back exactly
  // that.
  td->caller.pcb_exit_flag = " ";
  door::HandleSysopKey(*td, kAltX);
  EXPECT_EQ(td->caller.pcb_exit_flag, "X");
  EXPECT_EQ(td->console.screen().At(24, 74), (platform::Cell{'X', 0xF0}));
  door::HandleSysopKey(*td, kAltX);
  EXPECT_EQ(td->caller.pcb_exit_flag, " ");
  // Clearing the flag must also overwrite its cell on row 24; otherwise the old X would stay on
  // the screen.
  EXPECT_EQ(td->console.screen().At(24, 74), (platform::Cell{' ', 0xF0}));

  // Alt-N replaces an X, and a second Alt-N clears it.
  door::HandleSysopKey(*td, kAltX);
  door::HandleSysopKey(*td, kAltN);
  EXPECT_EQ(td->caller.pcb_exit_flag, "N");
  door::HandleSysopKey(*td, kAltN);
  EXPECT_EQ(td->caller.pcb_exit_flag, " ");
}

TEST_F(SysopKeys, AltXOnOtherKindsOnlyRedrawsTheStatus) {
  td->caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::DoorSys);
  td->caller.pcb_exit_flag = "";
  // Home puts the help up first, so that a redraw of the status shows: help_shown must fall back
  // to 0 although the flag stays empty.
  door::HandleSysopKey(*td, kHome);
  door::HandleSysopKey(*td, kAltX);
  door::HandleSysopKey(*td, kAltN);
  EXPECT_EQ(td->caller.pcb_exit_flag, "");
  EXPECT_EQ(td->state.help_shown, 0);
  EXPECT_EQ(Cells(*td, 25, 60, 9), "HOME=Help");
}

TEST_F(SysopKeys, EscOutsideAChatAndOtherKeysDoNothing) {
  td->state.input_text = "abc";
  // A dump of the whole screen, compared after the keys, catches a change in any cell and not just
  // on the status line.
  const std::string screen = td->console.screen().DumpBin();
  const dropfile::CallerRecord before = td->caller;
  // The braces need one element type for the loop to deduce, hence int{'A'} beside the int
  // constants.
  for (const int key : {kEsc, kF1, kF6, kEnd, int{'A'}, int{'x'}, 0}) {
    door::HandleSysopKey(*td, key);
  }
  EXPECT_EQ(td->state.input_text, "abc");
  EXPECT_EQ(td->console.screen().DumpBin(), screen);
  EXPECT_EQ(td->caller.time_adjust, before.time_adjust);
  EXPECT_EQ(td->caller.security_level, before.security_level);
  EXPECT_EQ(td->caller.local_display, before.local_display);
  EXPECT_EQ(td->state.chat_active, 0);
  EXPECT_EQ(td.ReadCaller(), "");
}

// chat_active is set by hand and no chat loop runs, so this shows the handler's part alone: it
// leaves a lone ESC in input_text as the mark.
TEST_F(SysopKeys, EscInsideAChatMarksItsEnd) {
  td->state.chat_active = 1;
  door::HandleSysopKey(*td, kEsc);
  EXPECT_EQ(td->state.input_text, "\x1b");
}

// A second chat would send the caller its opening screen, so no output and an untouched partial
// line show that none was started.
TEST_F(SysopKeys, F10IsIgnoredWhileAChatRuns) {
  td->state.chat_active = 1;
  td->state.input_text = "partial";
  door::HandleSysopKey(*td, kF10);
  EXPECT_EQ(td.ReadCaller(), "");
  EXPECT_EQ(td->state.input_text, "partial");
}

TEST_F(SysopKeys, F9SwitchesTheSysopsTerminalOffAndOnAndKeepsTheLocalScreen) {
  td->console.screen().Write("game text");
  const std::string before = td->console.screen().DumpBin();
  door::HandleSysopKey(*td, kF9);
  // A reference to the live screen, so the checks after the second F9 see its current contents and
  // not a copy.
  const auto& screen = td->console.screen();
  EXPECT_EQ(td->caller.local_display, 0);
  // The key only flips the flag. The sysop's terminal follows when PresentOutput runs, so it has
  // to be called before TerminalShown is checked.
  door::PresentOutput(*td);
  EXPECT_FALSE(td->console.TerminalShown());
  EXPECT_EQ(screen.DumpBin(), before);

  door::HandleSysopKey(*td, kF9);
  EXPECT_EQ(td->caller.local_display, -1);
  door::PresentOutput(*td);
  EXPECT_TRUE(td->console.TerminalShown());
  EXPECT_EQ(screen.RowText(1).substr(0, 9), "game text");
  EXPECT_EQ(Cells(*td, 25, 60, 9), "HOME=Help");
  // The window ends at row 23, which keeps rows 24 and 25 for the status.
  EXPECT_EQ(screen.WindowBottom(), 23);
  // The caller's screen is never touched.
  EXPECT_EQ(td.ReadCaller(), "");
}

TEST(SysopKeysExit, F8SendsTheCallerBackThroughTheOrderlyExit) {
  TestDoor td;
  auto io = std::make_unique<testing_support::MemoryDropFileIo>();
  // The raw pointer is taken before the move. The door owns the object from then on, and td
  // outlives the checks below, so the pointer stays valid.
  auto* files = io.get();
  td->dropfile_io = std::move(io);
  td->caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::DoorSys);
  td->caller.dropfile_path = "DOOR.SYS";
  files->files["DOOR.SYS"] = "COM1:\r\n";

  // Starts at a value the test does not expect, so the 0 below can only come from the ProgramEnd
  // that was caught.
  int exit_code = -1;
  try {
    door::HandleSysopKey(*td, kF8);
    // F8 leaves by throwing ProgramEnd; coming back from the call is itself a failure.
    ADD_FAILURE() << "F8 returned";
  } catch (const door::ProgramEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(td->state.exiting);
  // An ASSERT, because back() on an empty container is undefined. The last file written must be
  // the caller's drop file.
  ASSERT_FALSE(files->writes.empty());
  EXPECT_EQ(files->writes.back(), "DOOR.SYS");
}

}  // namespace
