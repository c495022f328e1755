// Putting a saved screen back on both sides.
#include <gtest/gtest.h>

#include <string>

#include "door/display.h"
#include "door/sysop.h"
#include "support/caller_terminal.h"
#include "support/test_door.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::TestDoor;

uint16_t SavedCell(char ch, int attr) {
  return static_cast<uint16_t>((attr << 8) | static_cast<uint8_t>(ch));
}

door::SavedScreen BlankSaved(int attr = 0x07) {
  door::SavedScreen saved{};
  saved.fill(SavedCell(' ', attr));
  return saved;
}

void PutSaved(door::SavedScreen& saved, int row, int col, const std::string& text, int attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    saved[static_cast<size_t>((row - 1) * 80 + col - 1) + i] = SavedCell(text[i], attr);
  }
}

// A screen with runs of colour, a blinking cell, a change in the last column of a row,
// high code-page characters and a full last row.
door::SavedScreen BusySaved() {
  door::SavedScreen saved = BlankSaved();
  PutSaved(saved, 1, 1, "Varnok", 0x1E);
  PutSaved(saved, 1, 7, " pyramids", 0x1E);
  PutSaved(saved, 2, 10, "\xc9\xcd\xcd\xbb", 0x09);
  PutSaved(saved, 3, 5, "!", 0x8C);  // blinking light red
  PutSaved(saved, 3, 6, "after", 0x0C);
  PutSaved(saved, 4, 80, "Z", 0x4F);
  PutSaved(saved, 5, 1, "%50* of {them}", 0x0A);  // markup characters stay text
  PutSaved(saved, 12, 30, "A", 0x70);
  PutSaved(saved, 12, 31, "B", 0x07);
  PutSaved(saved, 12, 32, "C", 0x70);
  for (int col = 1; col <= 80; ++col) {
    PutSaved(saved, 23, col, std::string(1, static_cast<char>('a' + col % 26)),
             col <= 40 ? 0x0F : 0x02);
  }
  PutSaved(saved, 23, 80, "#", 0xCE);
  // Rows 24 and 25 (the status area) are never redrawn.
  PutSaved(saved, 24, 1, "status", 0x70);
  return saved;
}

TEST(RedrawScreen, ReproducesEveryCellOnTheCallersTerminal) {
  TestDoor td;
  const door::SavedScreen saved = BusySaved();
  door::RedrawScreen(*td, saved);

  CallerTerminal terminal;
  terminal.Feed(td.ReadCaller());
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint16_t cell = saved[static_cast<size_t>((row - 1) * 80 + col - 1)];
      const int attr = cell >> 8;
      const auto shown = terminal.Cell(row, col);
      ASSERT_EQ(shown.ch, cell & 0xFF) << row << "," << col;
      ASSERT_EQ(shown.fg, attr & 15) << row << "," << col;
      ASSERT_EQ(shown.bg, (attr >> 4) & 7) << row << "," << col;
      ASSERT_EQ(shown.blink, (attr & 0x80) != 0) << row << "," << col;
    }
  }
  EXPECT_EQ(terminal.Row(24), std::string(80, ' '));
}

TEST(RedrawScreen, ReproducesEveryCellOnTheLocalScreen) {
  TestDoor td;
  const door::SavedScreen saved = BusySaved();
  door::RedrawScreen(*td, saved);

  const auto& screen = td->console.screen();
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint16_t cell = saved[static_cast<size_t>((row - 1) * 80 + col - 1)];
      ASSERT_EQ(screen.At(row, col), (platform::Cell{static_cast<uint8_t>(cell & 0xFF),
                                                     static_cast<uint8_t>(cell >> 8)}))
          << row << "," << col;
    }
  }
  // The status area is the live one, not the saved one.
  EXPECT_EQ(screen.RowText(25).substr(59, 9), "HOME=Help");
  EXPECT_EQ(screen.WindowBottom(), 23);
}

// The exact calls: each colour change prints the run so far, then the changed cell
// alone; every row ends with the run in the current colours and a new line (but row 23).
TEST(RedrawScreen, SendsRunsAndChangedCellsByteForByte) {
  TestDoor td;
  door::SavedScreen saved = BlankSaved();
  PutSaved(saved, 1, 3, "X", 0x1E);
  door::RedrawScreen(*td, saved);

  auto colour = [&](int fg, int bg) { return door::AnsiColorCodes(*td, fg, bg).Sequence(); };
  const std::string off = "\x1b[0m";
  std::string expected = colour(15, 0) + "\x1b[2J";
  expected += "\x1b[1;1f" + colour(7, 0) + "  " + off;
  expected += "\x1b[1;3f" + colour(14, 1) + "X" + off;
  expected += "\x1b[1;4f" + colour(14, 1) + off;
  expected += "\x1b[1;4f" + colour(7, 0) + " " + off;
  expected += "\x1b[1;5f" + colour(7, 0) + std::string(76, ' ') + off + "\r\n";
  for (int row = 2; row <= 23; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1f" + colour(7, 0) + std::string(80, ' ') + off +
                (row < 23 ? "\r\n" : "");
  }
  EXPECT_EQ(td.ReadCaller(), expected);
  EXPECT_EQ(td->state.cursor_row, 23);
}

}  // namespace
