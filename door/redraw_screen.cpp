// Puts a saved screen back on both sides: rows 1..23 re-sent through PrintAt in runs of
// equal colours.
#include <string>

#include "door/display.h"
#include "door/sysop.h"

namespace door {

namespace {

struct RunColours {
  int fg = 0;
  int bg = 0;
  int blink = 0;
  bool operator==(const RunColours&) const = default;
};

RunColours ColoursOf(uint16_t cell) {
  int fg = 0;
  int bg = 0;
  UnpackAttribute(fg, bg, cell >> 8);
  RunColours colours{fg, bg, 0};
  if (colours.fg >= 16) {
    colours.fg -= 16;
    colours.blink = 1;
  }
  return colours;
}

// Saved text is printed as it stands: no markup, no case change.
void PrintRun(Door& door, const std::string& text, const RunColours& colours, int new_line) {
  PrintAt(door, std::string_view(text), colours.fg, colours.bg, colours.blink, 0, 0, 0, new_line, 0,
          0, 0);
}

}  // namespace

void RedrawScreen(Door& door, const SavedScreen& saved) {
  ClearScreen(door, 0);
  // Full rows end in column 80, where the local console moves on to the next row by
  // itself; with the window at rows 1..23 that step (and the new line after it) would
  // scroll the repainted rows off the top. While the rows are repainted the window spans
  // the whole screen, as the console's own window does, so the extra step lands below
  // row 23, where nothing is written.
  auto& screen = door.console.screen();
  screen.SetWindow(1, platform::Screen::kRows);
  constexpr int kCells = 23 * 80;
  RunColours previous = ColoursOf(saved[0]);
  std::string run;
  for (int i = 0; i < kCells; ++i) {
    const uint16_t cell = saved[static_cast<size_t>(i)];
    const char ch = static_cast<char>(cell & 0xFF);
    const RunColours colours = ColoursOf(cell);
    if (colours == previous) {
      run += ch;
    } else {
      // A colour change: the run so far, then the changed cell on its own.
      PrintRun(door, run, previous, 0);
      PrintRun(door, std::string(1, ch), colours, 0);
      run.clear();
      previous = colours;
    }
    if ((i + 1) % 80 == 0) {
      const bool last_row = i + 1 == kCells;
      PrintRun(door, run, previous, last_row ? 0 : 1);
      run.clear();
    }
  }
  screen.SetWindow(1, 23);
  screen.MoveCursor(door.state.cursor_row, door.state.cursor_col);
}

InterruptedInput::InterruptedInput(Door& door)
    : row(door.state.cursor_row), col(door.state.cursor_col), input_text(door.state.input_text) {
  SCRSAVE(door, screen, 0, 1);
}

void InterruptedInput::Restore(Door& door) const {
  RedrawScreen(door, screen);
  door.state.cursor_row = row;
  door.state.cursor_col = col;
  PrintAt(door, std::string_view(""), 15, 0, 0, 0, row, col, 0, 0, 0, 0);
  door.state.input_text = input_text;
}

}  // namespace door
