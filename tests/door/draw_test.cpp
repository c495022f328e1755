// Boxes, lines and partial clearing, checked on the local console's cells and on the
// caller's bytes.
#include "door/draw.h"

#include <gtest/gtest.h>

#include <string>

#include "door/display.h"
#include "support/caller_terminal.h"
#include "support/test_door.h"

namespace {

using platform::Cell;
using testing_support::TestDoor;
using testing_support::TestDoorOptions;

const std::string E = "\x1b";

std::string Repeat(int code, int count) {
  // Box characters lie above 127. The cast keeps the byte value even where char is signed, and
  // Cells casts the same way, so the strings compare equal.
  return std::string(static_cast<size_t>(count), static_cast<char>(code));
}

// The characters of (row, first..last) on the local screen.
std::string Cells(const TestDoor& t, int row, int first, int last) {
  std::string out;
  for (int col = first; col <= last; ++col)
    out += static_cast<char>(t.console->screen().At(row, col).ch);
  return out;
}

void ExpectAttr(const TestDoor& t, int row, int first, int last, uint8_t attr) {
  for (int col = first; col <= last; ++col) {
    // A failure is reported at this line for every caller of the helper, so the message adds the
    // cell's row and column.
    EXPECT_EQ(t.console->screen().At(row, col).attr, attr) << row << "," << col;
  }
}

TEST(BOXIT, SingleFrameWithFillFiftyThreeWide) {
  TestDoor t;
  // The corners are (10,12) and (12,66), 55 columns in all, so 53 remain inside the frame. Then
  // come the frame style, the frame colours 9 on 0, the fill colours 12 on 0, the fill character
  // 32 and the shadow flag.
  door::BOXIT(*t, 10, 12, 12, 66, 1, 9, 0, 12, 0, 32, 0);
  EXPECT_EQ(Cells(t, 10, 12, 66), Repeat(218, 1) + Repeat(196, 53) + Repeat(191, 1));
  EXPECT_EQ(Cells(t, 11, 12, 66), Repeat(179, 1) + Repeat(' ', 53) + Repeat(179, 1));
  EXPECT_EQ(Cells(t, 12, 12, 66), Repeat(192, 1) + Repeat(196, 53) + Repeat(217, 1));
  ExpectAttr(t, 10, 12, 66, 0x09);
  ExpectAttr(t, 11, 13, 65, 0x0C);
  ExpectAttr(t, 11, 66, 66, 0x09);
  ExpectAttr(t, 12, 12, 66, 0x09);
  // A default cell right beside the frame: without the shadow flag nothing is drawn past the right
  // edge.
  EXPECT_EQ(t.console->screen().At(10, 67), Cell{});
  // The caller gets the same edge in one positioned print.
  const std::string top = E + "[10;12f" + E + "[1;34;40m" + Repeat(218, 1) + Repeat(196, 53) +
                          Repeat(191, 1) + E + "[0m";
  // Only the start is compared, because the other rows of the box follow in the same stream.
  EXPECT_EQ(t.ReadCaller().substr(0, top.size()), top);
}

TEST(BOXIT, TitleIsCentredInTheTopEdge) {
  TestDoor t;
  // The title takes a blank on each side and a frame end piece beyond each blank. Of the 44 cells
  // the end pieces use two, which leaves 42 horizontals.
  std::string title = "Varnoks";  // 7: 44 spare cells, 21 horizontals on each side
  door::BOXIT(*t, 2, 12, 5, 66, 2, 15, 0, 0, 0, 32, 0, title, 14, 1);
  EXPECT_EQ(Cells(t, 2, 12, 66), Repeat(201, 1) + Repeat(205, 21) + Repeat(181, 1) + " Varnoks " +
                                     Repeat(198, 1) + Repeat(205, 21) + Repeat(187, 1));
  // The end pieces in columns 34 and 44 keep the frame colour, while the blanks around the title
  // already belong to the title's 14 on 1.
  ExpectAttr(t, 2, 34, 34, 0x0F);
  ExpectAttr(t, 2, 35, 43, 0x1E);
  ExpectAttr(t, 2, 44, 44, 0x0F);
  EXPECT_EQ(title, "Varnoks");

  // The 43 cells less two end pieces leave 41, split into 20 on the left and 21 on the right.
  std::string even = "Varnok!!";  // 43 spare: one more horizontal on the right
  door::BOXIT(*t, 7, 12, 9, 66, 1, 15, 0, 0, 0, 32, 0, even, 14, 1);
  EXPECT_EQ(Cells(t, 7, 12, 66), Repeat(218, 1) + Repeat(196, 20) + Repeat(180, 1) + " Varnok!! " +
                                     Repeat(195, 1) + Repeat(196, 21) + Repeat(191, 1));
}

TEST(BOXIT, TitleTooLongIsErasedInTheCallersVariable) {
  TestDoor t;
  // The limit is 53 less two blanks and two end pieces. At 50 the string is emptied, which is how
  // the caller can tell, and the box is still drawn with an unbroken top edge.
  std::string title(50, 'T');  // inner width 53 allows 49
  door::BOXIT(*t, 2, 12, 5, 66, 1, 15, 0, 0, 0, 32, 0, title, 14, 1);
  EXPECT_EQ(title, "");
  EXPECT_EQ(Cells(t, 2, 12, 66), Repeat(218, 1) + Repeat(196, 53) + Repeat(191, 1));
}

TEST(BOXIT, ShadowKeepsTheCharactersAndDarkensThem) {
  TestDoor t;
  // Gives every row its own letter, in 12 on 4 (0x4C), so that a shadow which overwrote or shifted
  // characters would be seen.
  for (int row = 1; row <= 10; ++row) {
    door::PrintAt(*t, std::string(40, static_cast<char>('a' + row)), 12, 4, 0, 0, row, 1, 0, 0, 0,
                  0);
  }
  // The row below the box gets 7 on 2 (0x27) to cover the darkening of a colour that is not
  // bright.
  door::PrintAt(*t, std::string(40, 'z'), 7, 2, 0, 0, 7, 1, 0, 0, 0, 0);
  door::BOXIT(*t, 2, 5, 6, 20, 2, 15, 1, 0, 0, 32, 1);

  // The side shadow is two columns wide and starts one row below the top edge.
  for (int row = 3; row <= 6; ++row) {
    EXPECT_EQ(Cells(t, row, 21, 22), std::string(2, static_cast<char>('a' + row)));
    ExpectAttr(t, row, 21, 22, 0x04);  // light red 12 -> red 4, on black
  }
  // The lower shadow starts two columns in from the left edge, 5 + 2 = 7, and runs to column 22,
  // where it meets the side shadow.
  EXPECT_EQ(Cells(t, 7, 7, 22), std::string(16, 'z'));
  ExpectAttr(t, 7, 7, 22, 0x08);   // grey 7 is not bright: dark grey
  ExpectAttr(t, 2, 21, 22, 0x4C);  // beside the top edge: no shadow
  ExpectAttr(t, 7, 6, 6, 0x27);
  // Fill colours of 0 on 0 leave the inside alone, so row 3 still shows its d.
  EXPECT_EQ(t.console->screen().At(3, 6), (Cell{'d', 0x4C}));  // not filled
}

TEST(BOXIT, ShadowNeverReachesIntoTheBottomEdgeOrPastColumnEighty) {
  TestDoor t;
  // The box ends on row 23 and column 79, so the shadow has no row below it and only column 80
  // beside it. There a default cell's grey 7 turns into 8.
  door::BOXIT(*t, 20, 70, 23, 79, 1, 15, 0, 0, 0, 32, 1);
  EXPECT_EQ(Cells(t, 23, 70, 79), Repeat(192, 1) + Repeat(196, 8) + Repeat(217, 1));
  ExpectAttr(t, 23, 70, 79, 0x0F);
  ExpectAttr(t, 21, 80, 80, 0x08);
}

TEST(BOXIT, BoxWithoutInsideDrawsNothing) {
  TestDoor t;
  // Columns 10 and 11 are both edges, so no width is left inside. The next call has no height.
  // Even the requested shadow is left out.
  door::BOXIT(*t, 5, 10, 8, 11, 1, 15, 0, 12, 0, 32, 1);
  door::BOXIT(*t, 5, 10, 5, 30, 1, 15, 0, 12, 0, 32, 1);
  EXPECT_EQ(t.ReadCaller(), "");
  EXPECT_EQ(Cells(t, 5, 1, 80), std::string(80, ' '));
}

TEST(LINES, HorizontalFromColumnSeventyStopsBeforeEighty) {
  TestDoor t;
  // Variables, because the corrected values are written back: row 30 becomes 22, and length 20
  // becomes 10, filling columns 70 to 79.
  int row = 30, col = 70, length = 20;
  door::LINES(*t, row, col, length, "h", 1, 1, 0, 0, 11, 0);
  EXPECT_EQ(row, 22);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(Cells(t, 22, 70, 80), Repeat(195, 1) + Repeat(196, 8) + Repeat(180, 1) + " ");
  ExpectAttr(t, 22, 70, 79, 0x0B);
}

TEST(LINES, CrossingsBecomeJunctions) {
  TestDoor t;
  // Each later line picks its junction from what it meets, so the order of these calls decides the
  // characters. At (5,15) a double vertical over a single horizontal gives 215.
  door::LINES(*t, 5, 10, 20, "H", 0, 1, 0, 0, 15, 0);
  door::LINES(*t, 3, 15, 6, "v", 0, 2, 0, 0, 15, 0);
  EXPECT_EQ(t.console->screen().At(5, 15).ch, 215);
  EXPECT_EQ(t.console->screen().At(4, 15).ch, 186);
  door::LINES(*t, 8, 10, 20, "H", 0, 2, 0, 0, 15, 0);  // double across the double vertical
  EXPECT_EQ(t.console->screen().At(8, 15).ch, 206);
  // Runs through rows 2 to 11 and crosses the single line on row 5 and the double one on row 8,
  // which gives 197 and 216. The ends, 209 and 207, are tees that fit a double frame.
  door::LINES(*t, 2, 20, 10, "V", 2, 1, 0, 0, 15, 0);  // single, double-frame ends
  EXPECT_EQ(Cells(t, 2, 20, 20) + Cells(t, 5, 20, 20) + Cells(t, 8, 20, 20) + Cells(t, 11, 20, 20),
            Repeat(209, 1) + Repeat(197, 1) + Repeat(216, 1) + Repeat(207, 1));
}

TEST(LINES, ClampsLengthAndRestoresTheCursor) {
  TestDoor t;
  t->state.cursor_row = 7;
  t->state.cursor_col = 33;
  // Column 0 is raised to 1 and a length of 1 to 2, the shortest line drawn.
  int row = 20, col = 0, length = 1;
  door::LINES(*t, row, col, length, "V", 0, 1, 0, 0, 15, 0);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Cells(t, 20, 1, 1) + Cells(t, 21, 1, 1), Repeat(179, 2));
  EXPECT_EQ(t->state.cursor_row, 7);
  EXPECT_EQ(t->state.cursor_col, 33);
  const std::string bytes = t.ReadCaller();
  // The cursor goes back by an empty print at 7;33, which is why a colour and a reset follow the
  // position with no text between them.
  const std::string restore = E + "[7;33f" + E + "[1;37;40m" + E + "[0m";
  EXPECT_EQ(bytes.substr(bytes.size() - restore.size()), restore);
}

TEST(LINES, BadDirectionPrintsTheErrorAndDrawsNothing) {
  TestDoor t({.ansi = false});
  t->state.cursor_row = 4;
  door::LINES(*t, 5, 10, 20, "X", 0, 1, 0, 0, 15, 0);
  EXPECT_EQ(t.ReadCaller(), "\r\nInvalid Direction! Must be H or V string variable.\r\n");
  // Searches for the horizontal, code 196, instead of expecting a blank row, as the error text may
  // stand there.
  EXPECT_EQ(Cells(t, 5, 1, 80).find('\xC4'), std::string::npos);
}

TEST(CLREOL, ClearsToTheEndOfTheLineOnBothSides) {
  TestDoor t;
  door::PrintAt(*t, std::string(80, 'x'), 15, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  t.ReadCaller();
  door::CLREOL(*t, 5, 10, 1);
  // The position is sent twice: once before the erase and once after it to put the cursor back.
  // The erase itself runs under 1;37;44, so the cleared part takes background 1.
  EXPECT_EQ(t.ReadCaller(), E + "[5;10f" + E + "[0;30;40m" + E + "[0m" + E + "[1;37;44m" + E +
                                "[0K" + E + "[5;10f" + E + "[1;37;40m" + E + "[0m");
  EXPECT_EQ(Cells(t, 5, 9, 10), "x ");
  ExpectAttr(t, 5, 10, 80, 0x1F);
  EXPECT_EQ(t->state.cursor_row, 5);
  EXPECT_EQ(t->state.cursor_col, 10);

  // Row 24 and column 81 lie outside the area the helper may clear, and such calls send nothing at
  // all.
  door::CLREOL(*t, 24, 1, 0);
  door::CLREOL(*t, 5, 81, 0);
  EXPECT_EQ(t.ReadCaller(), "");
}

TEST(CLREOL, LastRowDoesNotScrollTheLocalScreen) {
  TestDoor t;
  t.console->screen().SetWindow(1, 23);
  door::PrintAt(*t, std::string_view("keep"), 15, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  // Row 23 is the bottom of the window, where writing through column 80 could wrap and scroll. The
  // text on row 1 would then be lost.
  door::CLREOL(*t, 23, 1, 0);
  EXPECT_EQ(Cells(t, 1, 1, 4), "keep");
}

TEST(CLREOL, PlainCallerGetsNoEscapeSequences) {
  TestDoor t({.ansi = false});
  door::CLREOL(*t, 5, 1, 0);
  door::CLRMOL(*t, 5, 1, 10, 0);
  EXPECT_EQ(t.ReadCaller(), "");
}

TEST(CLRMOL, BlanksACountOfCells) {
  TestDoor t;
  door::PrintAt(*t, std::string(80, 'x'), 15, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  t.ReadCaller();
  door::CLRMOL(*t, 5, 10, 5, 4);
  EXPECT_EQ(Cells(t, 5, 9, 15), "x     x");
  // 0x4F is white 15 on red 4. The caller's code for the same red background is 41, because ANSI
  // numbers red as 1.
  ExpectAttr(t, 5, 10, 14, 0x4F);
  EXPECT_NE(t.ReadCaller().find(E + "[1;37;41m     "), std::string::npos);
  door::CLRMOL(*t, 5, 76, 5, 4);  // would pass column 80
  EXPECT_EQ(t.ReadCaller(), "");
}

TEST(Attributes, PackAndUnpackRoundTrip) {
  int attribute = 0;
  door::PackAttribute(15, 1, attribute);
  EXPECT_EQ(attribute, 31);
  // Foregrounds 16 to 31 are 0 to 15 with blink: 31 gives 128 + 15, and background 4 adds 64,
  // together 207.
  door::PackAttribute(31, 4, attribute);
  EXPECT_EQ(attribute, 207);
  int fg = 0, bg = 0;
  door::UnpackAttribute(fg, bg, 207);
  EXPECT_EQ(fg, 31);
  EXPECT_EQ(bg, 4);
  // 32 foregrounds times 8 backgrounds cover all 256 attribute bytes.
  for (int f = 0; f < 32; ++f) {
    for (int b = 0; b < 8; ++b) {
      door::PackAttribute(f, b, attribute);
      door::UnpackAttribute(fg, bg, attribute);
      EXPECT_EQ(fg, f);
      EXPECT_EQ(bg, b);
    }
  }
}

TEST(SCRSAVE, CopiesCharacterAndAttributeOfEveryCell) {
  TestDoor t;
  t.console->screen().Put(1, 1, {'A', 0x1E});
  t.console->screen().Put(25, 80, {0xDB, 0xCF});
  // Starts as zeros, so a cell that was not copied would differ from a blank one, which reads
  // 0x0720.
  door::SavedScreen saved{};
  door::SCRSAVE(*t, saved, 0, 1);
  // The character is the low byte and the attribute the high byte. Cells run row by row, so
  // (25,80) is 24 * 80 + 79 = 1999.
  EXPECT_EQ(saved[0], 0x1E41);
  EXPECT_EQ(saved[1], 0x0720);
  EXPECT_EQ(saved[1999], 0xCFDB);
}

TEST(LocalBackspace, StepsBackAcrossTheRowStart) {
  TestDoor t;
  auto& screen = t.console->screen();
  screen.Put(4, 80, {'x', 0x1E});
  screen.MoveCursor(5, 1);
  int row = 0, col = 0;
  // Steps back from (5,1) to (4,80), blanks that cell but keeps its attribute, and reports the new
  // position through row and col. At (1,1) there is nowhere to go and the position stays.
  door::LocalBackspace(*t, row, col);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(screen.At(4, 80), (Cell{' ', 0x1E}));
  screen.MoveCursor(5, 10);
  door::LocalBackspace(*t, row, col);
  EXPECT_EQ(col, 9);
  screen.MoveCursor(1, 1);
  door::LocalBackspace(*t, row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
}

TEST(WaitSeconds, CountsTimerTicksAndZeroReturnsAtOnce) {
  TestDoor t;
  const int64_t start = t.clock.MonotonicMs();
  door::WaitSeconds(*t, 0);
  EXPECT_EQ(t.clock.MonotonicMs(), start);
  door::WaitSeconds(*t, 2);
  EXPECT_EQ(t.clock.MonotonicMs() - start, platform::TickSecondsToMs(2));
  // A timer second is a little shorter than a real one, so the expected wait has to come from
  // TickSecondsToMs and not from 2000.
  EXPECT_LT(platform::TickSecondsToMs(2), 2000);
}

TEST(WaitSeconds, LocalKeyEndsTheKeyWaitAndStaysUnread) {
  TestDoor t;
  const int64_t start = t.clock.MonotonicMs();
  door::WaitSecondsOrKey(*t, 3);
  EXPECT_EQ(t.clock.MonotonicMs() - start, platform::TickSecondsToMs(3));
  t.console->PushKey("x");
  door::WaitSecondsOrKey(*t, 3);
  // start was not taken again, so an unchanged difference means the second wait used no time.
  EXPECT_EQ(t.clock.MonotonicMs() - start, platform::TickSecondsToMs(3));
  EXPECT_EQ(t.console->ReadKey(), "x");
}

}  // namespace

namespace {

// The caller's own terminal and the local screen show the same rows 1..23, character for
// character and colour for colour, after a scene of every drawing helper.
TEST(Drawing, CallerTerminalAndLocalScreenAgree) {
  TestDoor t;
  // Keeps scrolling inside rows 1 to 23, the same rows that are compared below.
  t.console->screen().SetWindow(1, 23);
  door::ClearScreen(*t, 0);
  // Letter and colours change from row to row, so text that one side puts in the wrong row or
  // colour cannot match by chance.
  for (int row = 5; row <= 13; ++row) {
    door::PrintAt(*t, std::string(60, static_cast<char>('a' + row)), 10 + row % 5, row % 8, 0, 0,
                  row, 5, 0, 0, 0, 0);
  }
  door::PrintAt(*t, std::string_view(" Press (%}ENTER}) to *@Continue@ "), 12, 0, 0, 0, 3, 0, 0, 1,
                0, 1);
  std::string title = "Top Ten";
  // Box, shadow and lines are laid over painted rows on purpose: shadows and junctions depend on
  // what is already there, and both sides must arrive at the same result.
  door::BOXIT(*t, 6, 10, 11, 40, 2, 15, 1, 14, 1, 176, 1, title, 12, 7);
  door::LINES(*t, 9, 5, 50, "H", 2, 1, 0, 0, 11, 0);
  door::LINES(*t, 4, 30, 12, "V", 1, 2, 0, 0, 13, 0);
  door::CLRMOL(*t, 13, 50, 10, 3);
  door::CLREOL(*t, 5, 60, 4);
  door::PrintAt(*t, std::string_view("blink"), 9, 2, 1, 0, 20, 70, 0, 0, 0, 0);

  testing_support::CallerTerminal caller;
  caller.Feed(t.ReadCaller());
  const auto& screen = t.console->screen();
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(caller.Row(row), screen.RowText(row)) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      const Cell local = screen.At(row, col);
      const testing_support::TerminalCell remote = caller.Cell(row, col);
      // On a blank only the background can be seen, so foreground and blink may differ there. The
      // characters were already compared by the row check above.
      if (local.ch == ' ' && remote.bg == ((local.attr >> 4) & 7)) continue;  // blank cells
      EXPECT_EQ(remote.fg, local.attr & 15) << row << "," << col;
      EXPECT_EQ(remote.bg, (local.attr >> 4) & 7) << row << "," << col;
      EXPECT_EQ(remote.blink, (local.attr & 0x80) != 0) << row << "," << col;
    }
  }
}

}  // namespace
