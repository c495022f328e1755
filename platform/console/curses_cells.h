#pragma once
// PC cells and keys on an ncursesw screen, for the two programs that show a local screen
// on a terminal: the door's console on a terminal of its own, and varnwatch. They work on
// the current curses screen; starting and ending curses stays with the callers.
#include <string>
#include <string_view>

#include "platform/console/screen.h"

namespace platform::curses_cells {

struct Colours {
  bool on = false;       // colour pairs are set up
  bool sixteen = false;  // 16 foregrounds; otherwise 8, with bold for the bright ones
};

// Sets up the colour pairs of the 16 PC foregrounds on the 8 backgrounds, as far as the
// terminal has them. Called once after curses starts.
Colours SetUp();

// Puts the current screen's keyboard in the mode a door console reads it in: every key raw
// and unechoed, function keys decoded, nothing waited for, ESC told from a key's sequence
// within 25 ms.
void TakeKeysRaw();

// Draws a cell at (row, col), 1-based, on the standard screen: its code page 437 glyph in
// its colours, blinking when the attribute says so.
void Draw(const Colours& colours, int row, int col, Cell cell);

// The next key the terminal has sent. False when none waits; otherwise `key` is its DOS
// key code ("" for a key without one) and `resized` is set when it was the terminal
// changing its size.
bool NextKey(std::string& key, bool& resized);

// True when the terminal, as it is now, is smaller than 80 columns by `rows` (the whole
// 80 x 25 screen unless the program can show it in fewer rows).
bool TooSmall(int rows = Screen::kRows);
// The words for such a terminal: "This terminal is 60 x 20; <what> needs 80 x 25."
std::string TooSmallMessage(std::string_view what, int rows = Screen::kRows);
// Plain text on row `row` (1-based) of the standard screen, cut to the terminal's width,
// centred on it or from column 1, in reverse video when `reverse`; the rest of the row
// blank (in reverse video too when `reverse`).
void DrawTextRow(int row, std::string_view text, bool centred, bool reverse = false);

}  // namespace platform::curses_cells
