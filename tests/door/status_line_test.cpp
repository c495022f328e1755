// The status area and key help on rows 24 and 25 of the local screen.
#include <gtest/gtest.h>

#include <string>

#include "door/sysop.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;
using testing_support::TestDoorOptions;

// A record with every field of the status area set.
void FillCaller(door::Door& door) {
  // With the clock at 15:00 these values give 10 minutes used (since 14:50), 0 in the door and 60
  // left. The drop file kind and the exit flag are not set here; tests that depend on them set
  // their own.
  auto& c = door.caller;
  c.node_number = 3;
  c.baud_text = "38400";
  c.error_corrected = 1;
  c.caller_name = "Test Caller";
  c.logon_time = "14:50";
  c.logon_minute = 14 * 60 + 50;
  c.last_call_date = "12-20-26";
  c.security_level = 110;
  c.times_on = 42;
  c.uploads = 7;
  c.downloads = 12;
  c.minutes_allowed = 60;
  c.ansi_enabled = -1;
  door.state.door_title = "Varnok";
  door.state.door_version = " v1.0";
  door.state.door_start_minute = 15 * 60;
}

std::string Cells(const door::Door& door, int row, int col, int length) {
  return door.console.screen().RowText(row).substr(static_cast<size_t>(col - 1),
                                                   static_cast<size_t>(length));
}

// Places `text` into an 80-column row of blanks at `col`.
std::string RowWith(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Each piece overwrites as many cells as it has characters, so the row stays 80 wide as long as
  // the pieces end by column 80. Columns count from 1.
  std::string row(80, ' ');
  for (const auto& [col, text] : pieces)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// Minutes of the day wrap at 1440: from 23:55 to 00:05 is 5 - 1435 + 1440 = 10 in the door, and
// from 23:50 it is 15 used. Minutes left are 30 allowed - 10 in the door - 5 of time_adjust = 15,
// so they count from the door's start, not from the logon.
TEST(StatusLine, TimeArithmeticAcrossMidnight) {
  TestDoor td(TestDoorOptions{.start = {2026, 12, 23, 0, 5, 0, 0}});
  auto& d = *td;
  d.state.door_start_minute = 23 * 60 + 55;
  d.caller.logon_minute = 23 * 60 + 50;
  d.caller.minutes_allowed = 30;
  d.caller.time_adjust = 5;
  door::DrawStatusLine(d);
  EXPECT_EQ(d.state.minutes_in_door, 10);
  EXPECT_EQ(d.caller.minutes_used, 15);
  EXPECT_EQ(d.caller.minutes_left, 15);

  // Logged on before midnight, door started after it.
  d.state.door_start_minute = 2;
  // Now 3 minutes in the door leave 30 - 3 - 5 = 22, while minutes used stay at 15 because the
  // logon has not moved.
  door::DrawStatusLine(d);
  EXPECT_EQ(d.state.minutes_in_door, 3);
  EXPECT_EQ(d.caller.minutes_used, 15);
  EXPECT_EQ(d.caller.minutes_left, 22);
}

// Fifty minutes in the door against 40 allowed would give -10, which is held at 0; with 51 allowed
// one minute is left.
TEST(StatusLine, MinutesLeftNeverBelowZero) {
  TestDoor td;
  auto& d = *td;
  d.state.door_start_minute = 15 * 60 - 50;
  d.caller.minutes_allowed = 40;
  door::DrawStatusLine(d);
  EXPECT_EQ(d.caller.minutes_left, 0);
  d.caller.minutes_allowed = 51;
  door::DrawStatusLine(d);
  EXPECT_EQ(d.caller.minutes_left, 1);
}

// The local display off (F9) hides the local screen from the sysop's terminal only: the
// status area is kept current on it for the watchers.
TEST(StatusLine, LocalDisplayOffStillKeepsTheStatusArea) {
  TestDoor td(TestDoorOptions{.local_display = false});
  auto& d = *td;
  FillCaller(d);
  d.state.help_shown = 1;
  door::DrawStatusLine(d);
  EXPECT_EQ(d.caller.minutes_left, 60);
  EXPECT_EQ(d.caller.minutes_used, 10);
  EXPECT_EQ(d.console.screen().At(24, 1).attr, 0x4E);
  EXPECT_EQ(d.console.screen().RowText(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(d.state.help_shown, 0);
}

TEST(StatusLine, EveryFieldInItsPlaceAndColour) {
  TestDoor td(TestDoorOptions{.start = {2026, 12, 22, 15, 0, 0, 0}});
  auto& d = *td;
  FillCaller(d);
  d.state.help_shown = 1;
  d.state.cursor_row = 12;
  d.state.cursor_col = 34;
  const uint8_t driver_colour = d.console.screen().Attribute();
  door::DrawStatusLine(d);

  const auto& screen = d.console.screen();
  // The title starts at column 39 less half its length: 11 characters give 39 - 5 = 34. The 10 at
  // column 71 is minutes used, and the 60 below it is minutes left.
  EXPECT_EQ(
      screen.RowText(24),
      RowWith({{1, " 3 (38400E) Test Caller"}, {34, "Varnok v1.0"}, {71, " 10"}, {75, "14:50"}}));
  EXPECT_EQ(screen.RowText(25), RowWith({{1, "G"},
                                         {3, "(12-20-26)"},
                                         {15, "Sec(0)=110"},
                                         {27, "Times On=42  Up:Dn=7:12"},
                                         {60, "HOME=Help"},
                                         {71, " 60"},
                                         {75, "15:00"}}));
  for (int col = 1; col <= 80; ++col) {
    // The high digit of an attribute is the background and the low one the foreground: 0x4E is
    // yellow on red for the three node cells, 0x70 black on light grey for the rest.
    EXPECT_EQ(screen.At(24, col).attr, col <= 3 ? 0x4E : 0x70) << "row 24 col " << col;
    EXPECT_EQ(screen.At(25, col).attr, 0x70) << "row 25 col " << col;
  }
  // Drawn on the local screen only; the door's window and cursor come back, and the console
  // driver's colour stays what the caller's byte stream left it.
  EXPECT_EQ(td.ReadCaller(), "");
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.Attribute(), driver_colour);
  EXPECT_EQ(screen.CursorRow(), 12);
  EXPECT_EQ(screen.CursorCol(), 34);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(d.state.help_shown, 0);
}

TEST(StatusLine, LocalRunAndPlainTerminal) {
  TestDoor td(TestDoorOptions{.remote = false, .ansi = false});
  auto& d = *td;
  FillCaller(d);
  d.caller.baud_text = "LOCAL";
  d.caller.local_mode = 1;
  d.caller.ansi_enabled = 0;
  d.caller.node_number = 12;
  door::DrawStatusLine(d);
  // No "E" in a local run; a two-digit node takes no padding blank.
  EXPECT_EQ(Cells(d, 24, 1, 21), " 12(LOCAL) Test Calle");
  EXPECT_EQ(Cells(d, 25, 1, 1), "A");
}

TEST(StatusLine, PcboardExitFlagBlinksAtColumn74) {
  TestDoor td;
  auto& d = *td;
  FillCaller(d);
  d.caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::UsersSys);
  d.caller.pcb_exit_flag = "X";
  door::DrawStatusLine(d);
  // The value 0xF0 is the row's usual 0x70 with the blink bit 0x80 added.
  EXPECT_EQ(d.console.screen().At(24, 74), (platform::Cell{'X', 0xF0}));

  // Other kinds keep the column blank whatever the field holds.
  d.caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::DoorSys);
  // Drawn over the first result with the flag still X, so the redraw must also wipe the old
  // character and its blinking.
  door::DrawStatusLine(d);
  EXPECT_EQ(d.console.screen().At(24, 74), (platform::Cell{' ', 0x70}));
}

// One digit gets a blank before it and an extra one after, so 5 takes as many cells as 100 and
// Up:Dn starts in the same column; 42 pulls it one column left, and 1,000 pushes it two columns
// right. Comparing up to "Up:Dn=" covers that spacing.
TEST(StatusLine, TimesOnFormats) {
  struct Case {
    int times_on;
    std::string shown;
  };
  const Case cases[] = {
      {5, "Times On= 5   Up:Dn="},      {0, "Times On= 0   Up:Dn="},
      {42, "Times On=42  Up:Dn="},      {100, "Times On=100  Up:Dn="},
      {999, "Times On=999  Up:Dn="},    {1000, "Times On=1,000  Up:Dn="},
      {2400, "Times On=2,400  Up:Dn="}, {12345, "Times On=12,345  Up:Dn="},
  };
  for (const Case& c : cases) {
    TestDoor td;
    auto& d = *td;
    FillCaller(d);
    d.caller.times_on = static_cast<int16_t>(c.times_on);
    door::DrawStatusLine(d);
    EXPECT_EQ(Cells(d, 25, 27, static_cast<int>(c.shown.size())), c.shown) << c.times_on;
  }
}

// The number ends in column 73: up to three digits are right-aligned from column 71, and a fourth
// takes column 70. The door has only just started, so minutes left equal minutes allowed.
TEST(StatusLine, MinutesRightAlignedAtColumn70Or71) {
  struct Case {
    int allowed;
    std::string cols_70_to_73;
  };
  const Case cases[] = {{1000, "1000"}, {1005, "1005"}, {999, " 999"}, {45, "  45"}, {7, "   7"}};
  for (const Case& c : cases) {
    TestDoor td;
    auto& d = *td;
    FillCaller(d);
    d.caller.minutes_allowed = static_cast<int16_t>(c.allowed);
    d.state.door_start_minute = 15 * 60;
    door::DrawStatusLine(d);
    EXPECT_EQ(Cells(d, 25, 70, 4), c.cols_70_to_73) << c.allowed;
  }

  // Minutes used follow the same rule on row 24.
  TestDoor td(TestDoorOptions{.start = {2026, 12, 22, 23, 0, 0, 0}});
  auto& d = *td;
  FillCaller(d);
  // From 05:00 to 23:00 is 18 * 60 = 1080 minutes used, although the door itself has only just
  // started.
  d.caller.logon_minute = 5 * 60;
  d.state.door_start_minute = 23 * 60;
  door::DrawStatusLine(d);
  EXPECT_EQ(Cells(d, 24, 70, 4), "1080");
}

TEST(StatusLine, TitleCentredOrAfterALongName) {
  TestDoor td;
  auto& d = *td;
  FillCaller(d);
  d.state.door_title = "Varnok Pyramid Game";  // 19 characters
  d.state.door_version = "!";                  // 20 with the version
  door::DrawStatusLine(d);
  // Twenty characters start at 39 - 10 = 29; the cells read run from 28 to 49 to take in the blank
  // on either side.
  EXPECT_EQ(Cells(d, 24, 28, 22), " Varnok Pyramid Game! ");

  // A name that runs past the centre column pushes the title two columns on.
  d.caller.caller_name = "Bartholomew Fitzgerald-Wimbledon";  // columns 13..44
  door::DrawStatusLine(d);
  // Centring alone would start at 29, inside the name. The name ends in column 44, two blanks
  // follow and the V stands in column 47, so 32 + 2 + 1 = 35 cells are read.
  EXPECT_EQ(Cells(d, 24, 13, 35), "Bartholomew Fitzgerald-Wimbledon  V");
}

TEST(StatusLine, HelpForOtherKinds) {
  TestDoor td;
  auto& d = *td;
  FillCaller(d);
  d.caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::DoorSys);
  d.caller.printer_on = -1;
  d.caller.page_bell_on = 0;
  d.caller.caller_alarm_on = -1;
  d.state.cursor_row = 5;
  d.state.cursor_col = 7;
  // Toggling from 0 draws the help over the status line and sets help_shown to 1. The settings
  // show as letters, -1 as Y and 0 as N; bytes 0x18 to 0x1b are the up, down, right and left
  // arrows of code page 437.
  door::ToggleHelpLine(d);
  EXPECT_EQ(d.state.help_shown, 1);
  const auto& screen = d.console.screen();
  EXPECT_EQ(screen.RowText(24),
            RowWith({{1,
                      " 3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
                      "\x1b = Subtract Level "}}));
  EXPECT_EQ(screen.RowText(25),
            RowWith({{1,
                      "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[Y]  F8=Dump  F9=Display"
                      "  F10=Chat"}}));
  EXPECT_EQ(screen.At(24, 1).attr, 0x4E);
  EXPECT_EQ(screen.At(24, 5).attr, 0x70);
  EXPECT_EQ(screen.At(25, 80).attr, 0x70);
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 7);

  // Toggled again: the status line is back.
  door::ToggleHelpLine(d);
  EXPECT_EQ(d.state.help_shown, 0);
  EXPECT_EQ(Cells(d, 25, 60, 9), "HOME=Help");
  EXPECT_EQ(td.ReadCaller(), "");
}

TEST(StatusLine, HelpForPcboardKinds) {
  TestDoor td;
  auto& d = *td;
  FillCaller(d);
  d.caller.dropfile_kind = static_cast<int>(dropfile::DropFileKind::PcboardSys);
  door::ToggleHelpLine(d);
  EXPECT_EQ(d.console.screen().RowText(24),
            RowWith({{1,
                      " 3 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
                      "\x1a = Level+   \x1b = Level-"}}));
  // These are the columns where the other layout has its Print, Page and Alarm letters. FillCaller
  // sets none of the three, so each reads N.
  EXPECT_EQ(Cells(d, 25, 12, 1) + Cells(d, 25, 24, 1) + Cells(d, 25, 47, 1), "NNN");
}

TEST(StatusLine, HelpWithTheDisplayOffIsKeptOnTheLocalScreen) {
  TestDoor td(TestDoorOptions{.local_display = false});
  auto& d = *td;
  door::ToggleHelpLine(d);
  EXPECT_EQ(d.state.help_shown, 1);
  EXPECT_EQ(d.console.screen().RowText(25).substr(2, 8), "F3=Print");
  door::ToggleHelpLine(d);
  EXPECT_EQ(d.state.help_shown, 0);
  EXPECT_EQ(d.console.screen().RowText(25).substr(59, 9), "HOME=Help");
}

}  // namespace
