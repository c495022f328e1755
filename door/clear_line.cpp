// Partial clearing of a screen row on both sides: CLREOL (to the end of the line) and
// CLRMOL (a run of cells).
#include <string>

#include "door/display.h"
#include "door/draw.h"

namespace door {

namespace {

// Sends `sequence` (a colour and a clearing action) at (row, col) to both sides and puts
// the framework cursor back where the caller's cursor is left.
void ClearAt(Door& door, int row, int col, const std::string& sequence) {
  platform::Screen& screen = door.console.screen();
  // No line break after it: on the window's last row that would scroll the local
  // screen, which the caller's screen does not do.
  screen.MoveCursor(row, col);
  screen.Write(sequence);
  if (door.caller.local_mode == 0 && door.line) {
    PrintAt(door, std::string_view(""), 0, 0, 0, 0, row, col, 0, 0, 0, 0);
    // A plain terminal would show the sequence as garbage; it gets nothing.
    if (door.caller.ansi_enabled == -1) door.line->SendText(sequence);
  }
  PrintAt(door, std::string_view(""), 15, 0, 0, 0, door.state.cursor_row, door.state.cursor_col, 0,
          0, 0, 0);
  screen.MoveCursor(door.state.cursor_row, door.state.cursor_col);
}

bool OnScreen(int row, int col) {
  return row >= 1 && row <= 23 && col >= 1 && col <= 80;
}

}  // namespace

void CLREOL(Door& door, int row, int col, int bg) {
  if (!OnScreen(row, col)) return;
  ClearAt(door, row, col, AnsiColorCodes(door, 15, bg).Sequence() + "\x1b[0K");
}

void CLRMOL(Door& door, int row, int col, int count, int bg) {
  if (!OnScreen(row, col) || count < 0 || col + count > 80) return;
  ClearAt(door, row, col,
          AnsiColorCodes(door, 15, bg).Sequence() + std::string(static_cast<size_t>(count), ' '));
}

}  // namespace door
