/*
 * Feeds byte streams to an in-memory screen of 25 rows by 80 columns and checks the cells, cursor,
 * bell count and replies that result. Write passes the bytes through a parser whose state, like
 * the colour and the cursor, lasts from one call to the next, so the order of the calls matters
 * within a test. Put stores a cell directly and ignores both the cursor and the window. SetWindow
 * names the first and last row that clearing and scrolling may touch. Rows and columns count from
 * 1.
 */
#include "platform/console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_names.h"

namespace {

using platform::Cell;
using platform::Screen;

// The attribute holds the foreground in bits 0 to 2, bright in bit 3, the background in bits 4 to
// 6 and blink in bit 7. ANSI and the PC number red and blue the other way round, so 31 gives 4 and
// 34 gives 1. For 1;5;36;41 the parts are 0x08, 0x80, 0x03 and 0x40, together 0xcb.
struct SgrCase {
  const char* stream;
  uint8_t attr;
};

class SgrTest : public ::testing::TestWithParam<SgrCase> {};

// A colour sequence draws nothing by itself, so an X is written after it and the attribute is read
// from that cell.
TEST_P(SgrTest, MapsAnsiColoursToPcAttributes) {
  Screen screen;
  screen.Write(GetParam().stream);
  screen.Write("X");
  EXPECT_EQ(screen.At(1, 1).ch, 'X');
  EXPECT_EQ(screen.At(1, 1).attr, GetParam().attr) << GetParam().stream;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, SgrTest,
    ::testing::Values(SgrCase{"\x1b[30m", 0x00}, SgrCase{"\x1b[31m", 0x04},
                      SgrCase{"\x1b[32m", 0x02}, SgrCase{"\x1b[33m", 0x06},
                      SgrCase{"\x1b[34m", 0x01}, SgrCase{"\x1b[35m", 0x05},
                      SgrCase{"\x1b[36m", 0x03}, SgrCase{"\x1b[37m", 0x07},
                      SgrCase{"\x1b[44m", 0x17}, SgrCase{"\x1b[41;33m", 0x46},
                      SgrCase{"\x1b[1m", 0x0f}, SgrCase{"\x1b[5m", 0x87},
                      SgrCase{"\x1b[1;5;36;41m", 0xcb}, SgrCase{"\x1b[1;44m\x1b[0m", 0x07},
                      SgrCase{"\x1b[1;31m\x1b[m", 0x07},
                      // The bulletin's own sequences.
                      SgrCase{"\x1b[0;35;1m", 0x0d}, SgrCase{"\x1b[50;36m", 0x03},
                      // Bright survives a colour change; a colour change keeps the background.
                      SgrCase{"\x1b[1m\x1b[32m", 0x0a}, SgrCase{"\x1b[42m\x1b[31m", 0x24},
                      SgrCase{"\x1b[7;8;22m", 0x07}),
    [](const ::testing::TestParamInfo<SgrCase>& info) {
      // GoogleTest wants unique names of letters, digits and underscores, while the streams hold
      // ESC, brackets and semicolons.
      return testing_support::TestNameOf(info.param.stream);
    });

TEST(ScreenTest, CursorPositionAndMoves) {
  Screen screen;
  screen.Write("\x1b[5;10HA\x1b[2;3fB");
  EXPECT_EQ(screen.At(5, 10).ch, 'A');
  EXPECT_EQ(screen.At(2, 3).ch, 'B');
  // From row 10, up 3 and down 2 end at row 9; from column 10, right 5 and left 1 end at column
  // 14. The last move has no number and counts as 1.
  screen.Write("\x1b[10;10H\x1b[3A\x1b[2B\x1b[5C\x1b[D");
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorCol(), 14);
  screen.Write("\x1b[H");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  // Clamped to the screen.
  screen.Write("\x1b[99;200H");
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorCol(), 80);
  screen.Write("\x1b[1;1H\x1b[50A\x1b[50D");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  // The direct call clamps as the sequences do: row 0 becomes 1 and column 90 becomes 80.
  screen.MoveCursor(0, 90);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 80);
}

TEST(ScreenTest, SaveAndRestoreCursor) {
  Screen screen;
  // The xyz moves the cursor to column 4 of row 1, so Q lands at 7,20 only if the saved position
  // is really restored.
  screen.Write("\x1b[7;20H\x1b[s\x1b[1;1Hxyz\x1b[uQ");
  EXPECT_EQ(screen.At(7, 20).ch, 'Q');
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorCol(), 21);
}

TEST(ScreenTest, ClearScreenClearsOnlyTheWindowAndHomesToItsTop) {
  Screen screen;
  screen.Put(24, 1, Cell{'S', 0x70});
  screen.Put(25, 80, Cell{'T', 0x70});
  screen.SetWindow(1, 23);
  // The clear fills with the current colour, not the default one: blue background over 0x07 gives
  // 0x17.
  screen.Write("\x1b[10;10Hhello\x1b[44m\x1b[2J");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.At(10, 10), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.At(23, 80), (Cell{' ', 0x17}));
  EXPECT_EQ(screen.At(24, 1), (Cell{'S', 0x70}));
  EXPECT_EQ(screen.At(25, 80), (Cell{'T', 0x70}));

  // Setting the window leaves the cursor at 1,1, so abc is drawn above the window and survives the
  // clear of rows 3 to 20.
  screen.SetWindow(3, 20);
  screen.Write("abc\x0c");  // form feed clears like 2J
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.At(1, 1).ch, 'a');
}

TEST(ScreenTest, ClearToEndOfLineUsesTheCurrentColour) {
  Screen screen;
  // Clearing starts at the cursor's own column, so column 4 is blanked and column 3 keeps its old
  // colour. The cursor stays where it was.
  screen.Write("0123456789\x1b[1;4H\x1b[41m\x1b[K");
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "012  ");
  EXPECT_EQ(screen.At(1, 4).attr, 0x47);
  EXPECT_EQ(screen.At(1, 80).attr, 0x47);
  EXPECT_EQ(screen.At(1, 3).attr, 0x07);
  EXPECT_EQ(screen.CursorCol(), 4);
}

TEST(ScreenTest, ScrollsInsideTheWindowOnly) {
  Screen screen;
  screen.Put(24, 5, Cell{'s', 0x1f});
  screen.SetWindow(1, 23);
  screen.Write("top\r\n");
  // The LF on the window's last row scrolls: bottom moves up to row 22, row 23 becomes blank and
  // top leaves the screen, while row 24 below the window stays.
  screen.Write("\x1b[23;1Hbottom\n");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorCol(), 7);  // LF moves down only
  EXPECT_EQ(screen.RowText(22).substr(0, 6), "bottom");
  EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
  EXPECT_NE(screen.RowText(1).substr(0, 3), "top");
  EXPECT_EQ(screen.At(24, 5), (Cell{'s', 0x1f}));
}

TEST(ScreenTest, ColumnEightyWrapsAndScrollsAtTheWindowBottom) {
  Screen screen;
  screen.Write("\x1b[5;79Habc");
  EXPECT_EQ(screen.At(5, 79).ch, 'a');
  EXPECT_EQ(screen.At(5, 80).ch, 'b');
  EXPECT_EQ(screen.At(6, 1).ch, 'c');
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorCol(), 2);

  screen.SetWindow(1, 23);
  // Writing Z in column 80 of the last window row wraps and scrolls at once, without waiting for
  // another character, so Z is already on row 22.
  screen.Write("\x1b[1;1HX\x1b[23;80HZ");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorCol(), 1);
  EXPECT_EQ(screen.At(22, 80).ch, 'Z');
  EXPECT_NE(screen.At(1, 1).ch, 'X');  // scrolled away
}

TEST(ScreenTest, ControlCharacters) {
  Screen screen;
  // Backspace moves left without erasing, and X then replaces b. The bells are counted and draw
  // nothing.
  screen.Write("ab\bX\x07\x07");
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "aX ");
  EXPECT_EQ(screen.BellCount(), 2);
  screen.Write("\r\b\bY");
  EXPECT_EQ(screen.At(1, 1).ch, 'Y');  // BS stops at column 1
  screen.Write("\rhello\rJ");
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "Jello");
}

TEST(ScreenTest, HighBytesAreCharacters) {
  Screen screen;
  screen.Write("\xc9\xcd\xbb\x9b\xff");
  EXPECT_EQ(screen.At(1, 1).ch, 0xc9);
  EXPECT_EQ(screen.At(1, 2).ch, 0xcd);
  EXPECT_EQ(screen.At(1, 3).ch, 0xbb);
  EXPECT_EQ(screen.At(1, 4).ch, 0x9b);  // not a C1 control
  EXPECT_EQ(screen.At(1, 5).ch, 0xff);
}

TEST(ScreenTest, CursorPositionReport) {
  Screen screen;
  std::string reply;
  screen.on_reply = [&](std::string_view r) { reply += r; };
  screen.Write("\x1b[12;34H\x1b[6n");
  EXPECT_EQ(reply, "\x1b[12;34R");
  EXPECT_EQ(screen.At(12, 34).ch, ' ');  // nothing drawn
}

TEST(ScreenTest, SequencesSplitAcrossWrites) {
  Screen screen;
  // The parser has to remember an unfinished sequence between calls, here cut after ESC and again
  // in the middle of the number 31.
  screen.Write("\x1b");
  screen.Write("[3");
  screen.Write("1mR");
  EXPECT_EQ(screen.At(1, 1), (Cell{'R', 0x04}));
}

TEST(ScreenTest, AnEscapeInsideASequenceStartsANewOne) {
  Screen screen;
  // The unfinished 31 is dropped: G is green, and no leftover character takes the first cell.
  screen.Write("\x1b[31\x1b[32mG");
  EXPECT_EQ(screen.At(1, 1), (Cell{'G', 0x02}));
}

TEST(ScreenTest, PutReadBackAndBinDump) {
  Screen screen;
  const uint64_t before = screen.Generation();
  screen.Put(25, 80, Cell{0xdb, 0x8e});
  screen.Put(26, 1, Cell{'x', 0x07});  // off screen: ignored
  EXPECT_GT(screen.Generation(), before);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.At(25, 80), (Cell{0xdb, 0x8e}));
  EXPECT_EQ(screen.At(0, 0), Cell{});
  const std::string bin = screen.DumpBin();
  // Each of the 25 * 80 cells takes two bytes, character first and then attribute. Cell 25,80
  // starts at (24 * 80 + 79) * 2 = 3998.
  ASSERT_EQ(bin.size(), 4000u);
  EXPECT_EQ(static_cast<uint8_t>(bin[3998]), 0xdb);
  EXPECT_EQ(static_cast<uint8_t>(bin[3999]), 0x8e);
  EXPECT_EQ(bin[0], ' ');
  EXPECT_EQ(bin[1], 0x07);
}

}  // namespace
