/*
 * Writes directly to the console's screen, leaving the cursor position kept in door.state
 * unchanged.
 */
#include "door/local_message.h"

#include "door/draw.h"

namespace door {

void LocalClear(Door& door) {
  auto& screen = door.console.screen();
  screen.SetAttribute(0x07);
  screen.ClearAll(0x07);
}

void LocalText(Door& door, int row, int col, uint8_t attribute, std::string_view text) {
  auto& screen = door.console.screen();
  // With both at 0 the text continues where the last write ended.
  if (row > 0 || col > 0) {
    screen.MoveCursor(row > 0 ? row : screen.CursorRow(), col > 0 ? col : screen.CursorCol());
  }
  screen.SetAttribute(attribute);
  screen.Write(text);
}

void LocalNewLine(Door& door) {
  door.console.screen().Write("\r\n");
}

void LocalErrorBanner(Door& door) {
  LocalClear(door);
  door.console.Beep();
  // 207 is 128 (blink) + 4 * 16 (red background) + 15 (bright white).
  BigText(door, "ERROR!", "#", 8, 20, 207);
}

}  // namespace door
