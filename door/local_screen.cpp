// Helpers that work on the local PC screen only: the screen save, large letters, the
// local backspace, and the attribute packing of the framework's colour numbers.
#include <string>

#include "door/big_text_font.h"
#include "door/draw.h"

namespace door {

void CopyScreen(Door& door, SavedScreen& buffer, int /*page*/, int /*fast*/) {
  // One page and no snow on this screen: the copy is the cells as they are.
  const platform::Screen& screen = door.console.screen();
  for (int row = 1; row <= platform::Screen::kRows; ++row) {
    for (int col = 1; col <= platform::Screen::kCols; ++col) {
      const platform::Cell cell = screen.At(row, col);
      buffer[static_cast<size_t>((row - 1) * platform::Screen::kCols + (col - 1))] =
          static_cast<uint16_t>(cell.ch | (cell.attr << 8));
    }
  }
}

void SCRSAVE(Door& door, SavedScreen& buffer, int page, int fast) {
  CopyScreen(door, buffer, page, fast);
}

void BigText(Door& door, const std::string& text, const std::string& fill, int row, int col,
             int attribute) {
  platform::Screen& screen = door.console.screen();
  const uint8_t ch = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  const platform::Cell cell{ch, static_cast<uint8_t>(attribute)};
  for (size_t k = 0; k < text.size(); ++k) {
    const int code = static_cast<unsigned char>(text[k]);
    const int left = col + 8 * static_cast<int>(k);
    for (int y = 0; y < 8; ++y) {
      const uint8_t bits = BigTextGlyphRow(code, y);
      for (int x = 0; x < 8; ++x) {
        const int r = row + y;
        const int c = left + x;
        const bool inside =
            r >= 1 && r <= platform::Screen::kRows && c >= 1 && c <= platform::Screen::kCols;
        if (inside && (bits & (0x80 >> x)) != 0) screen.Put(r, c, cell);
      }
    }
  }
}

void LocalBackspace(Door& door, int& row, int& col) {
  platform::Screen& screen = door.console.screen();
  int r = screen.CursorRow();
  int c = screen.CursorCol();
  if (c != 1) {
    --c;
  } else if (r != 1) {
    --r;
    c = platform::Screen::kCols;
  }
  // As the BIOS teletype output does: the blank takes the cell's colour, and the
  // cursor moves on past it.
  platform::Cell cell = screen.At(r, c);
  cell.ch = ' ';
  screen.Put(r, c, cell);
  if (c < platform::Screen::kCols) {
    screen.MoveCursor(r, c + 1);
  } else if (r < platform::Screen::kRows) {
    screen.MoveCursor(r + 1, 1);
  }
  row = r;
  col = c;
}

void PackAttribute(int fg, int bg, int& attribute) {
  attribute = ((fg & 16) != 0 ? 128 : 0) + (bg & 15) * 16 + (fg & 15);
}

void UnpackAttribute(int& fg, int& bg, int attribute) {
  fg = (attribute & 15) + ((attribute & 128) != 0 ? 16 : 0);
  bg = (attribute / 16) & 7;
}

}  // namespace door
