#pragma once
// PC cells and keys on an ncursesw screen, for the two programs that show a local screen
// on a terminal: the door's console on a terminal of its own, and varnwatch. They work on
// the current curses screen; starting and ending curses stays with the callers.
#include <string>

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

}  // namespace platform::curses_cells
