#pragma once
// Messages for the sysop's eyes only: written straight onto the local screen, never sent
// to the caller (used before the line is open and by the error trap).
#include <cstdint>
#include <string_view>

#include "door/door.h"

namespace door {

// Clears the whole local screen and homes its cursor.
void LocalClear(Door& door);
// Writes text at a position (0 keeps the local cursor's row or column) in a PC attribute.
void LocalText(Door& door, int row, int col, uint8_t attribute, std::string_view text);
// Moves the local cursor to the start of the next row (scrolling the window when needed).
void LocalNewLine(Door& door);
// The large "ERROR!" at row 8, column 20 in blinking bright white on red, after a cleared
// screen and a beep.
void LocalErrorBanner(Door& door);

}  // namespace door
