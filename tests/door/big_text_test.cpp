// The large letters: our own glyphs, drawn on the local screen only.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "door/big_text_font.h"
#include "door/draw.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;

// Eight rows from top to bottom, one byte each, with 0x80 as the leftmost dot.
std::vector<uint8_t> Glyph(int code) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < 8; ++y) rows.push_back(door::BigTextGlyphRow(code, y));
  return rows;
}

TEST(BigTextFont, PrintableGlyphsAreDrawnAndAllDifferent) {
  EXPECT_EQ(Glyph(' '), std::vector<uint8_t>(8, 0));
  std::set<std::vector<uint8_t>> seen;
  for (int code = 33; code <= 126; ++code) {
    EXPECT_NE(Glyph(code), std::vector<uint8_t>(8, 0)) << code;
    // insert reports false in second when an equal glyph is already in the set.
    EXPECT_TRUE(seen.insert(Glyph(code)).second) << "same glyph again: " << code;
  }
  EXPECT_EQ(door::BigTextGlyphRow(128, 0), 0);
  EXPECT_EQ(door::BigTextGlyphRow('A', 8), 0);
  // The crossbar of the A.
  EXPECT_EQ(door::BigTextGlyphRow('A', 4), 0xFC);
}

TEST(BigText, ErrorBannerIsDrawnLocallyOnly) {
  TestDoor t;
  door::BigText(*t, "ERROR!", "#", 8, 20, 207);
  const auto& screen = t.console->screen();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const platform::Cell cell = screen.At(row, col);
      // Six letters of eight columns fill columns 20 to 67. Column 30 gives k = 1, the first R,
      // and 10 % 8 = 2, the mask 0x20. Outside the banner k can be negative or too large, so
      // inside is tested before k is used as an index.
      const int k = (col - 20) / 8;
      const bool inside = row >= 8 && row <= 15 && col >= 20 && col <= 67;
      const bool set =
          inside && (door::BigTextGlyphRow("ERROR!"[k], row - 8) & (0x80 >> ((col - 20) % 8))) != 0;
      EXPECT_EQ(cell, set ? (platform::Cell{'#', 207}) : platform::Cell{}) << row << "," << col;
    }
  }
  EXPECT_EQ(t.ReadCaller(), "");
}

TEST(BigText, EmptyFillUsesTheSolidBlockAndEdgesAreCut) {
  TestDoor t;
  // From column 78 only three of the letter's eight columns fit, and from row 20 only six of its
  // eight rows.
  door::BigText(*t, "I", "", 20, 78, 0x0E);
  EXPECT_EQ(t.console->screen().At(20, 79), (platform::Cell{219, 0x0E}));  // ".XXXX..."
  EXPECT_EQ(t.console->screen().At(20, 80).ch, 219);
}

}  // namespace
