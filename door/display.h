#pragma once
// Output: the positioned print with colour-code markup, clearing, new lines, the ANSI
// colour sequences and the text-file display. Everything reaches the caller through the
// caller line (when not local) and the local screen through the local console (when the
// local display is on), as the same byte stream.
#include <string>
#include <string_view>

#include "door/door.h"

namespace door {

// The positioned print. `text` is case-converted in place when `case_mode` asks for it
// (1 upper, -1 lower). row/col 0 keep the framework cursor's row/column. See the
// parameter order: text, foreground, background, blink, beep, row, column, new line,
// centre, case, markup. The plain copy (sent to callers without colour, and measured for
// centring and the cursor) is exactly the text the coloured copy shows: a marker without
// a partner keeps its modifiers in both.
void PrintAt(Door& door, std::string& text, int fg, int bg, int blink, int beep, int row, int col,
             int new_line, int centre, int case_mode, int markup);
// The same for a text the caller does not need back.
void PrintAt(Door& door, std::string_view text, int fg, int bg, int blink, int beep, int row,
             int col, int new_line, int centre, int case_mode, int markup);

// Clears both screens in the background colour and homes the cursor. `background` is
// normalised in the caller's variable (8..15 -> -8, 16..23 -> -16, 24..31 -> -24, 32+ -> 0).
void ClearScreen(Door& door, int& background);
void ClearScreen(Door& door, int&& background);
// The clear before the caller's terminal has been asked about ANSI: a caller the drop file
// marks for ANSI (or ANSI colour graphics) gets the ANSI clear, which a form feed is not
// to an ANSI terminal; a plain caller gets the form feed.
void ClearScreenAtStart(Door& door);

void NewLines(Door& door, int count);

struct AnsiColor {
  std::string foreground;  // ESC "[1;31;"
  std::string background;  // "40m"
  std::string Sequence() const { return foreground + background; }
};
AnsiColor AnsiColorCodes(const Door& door, int fg, int bg);
// The blink rule applied to a colour sequence of `fg`.
std::string BlinkSequence(const AnsiColor& color, int fg);

// Removes "%*", "*%", "*" or "%" standing directly before a marker character from the
// plain copy, scanning from `start` (0-based). (PrintAt builds its plain copy pair by
// pair instead, so that both copies agree.)
void StripMarkup(std::string& plain, size_t start);

// Shows a text or ANSI file on both screens, plain files paged every 21 lines.
void DisplayTextFile(Door& door, std::string path, int pause_at_end, int display_mode);

}  // namespace door
