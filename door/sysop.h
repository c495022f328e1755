#pragma once
// The sysop console: status area, help line, function keys, shell, chat, redraw.
#include <string>

#include "door/door.h"
#include "door/draw.h"

namespace door {

void DrawStatusLine(Door& door);
void ToggleHelpLine(Door& door);
void SysopShell(Door& door);
void SysopChat(Door& door);
void RedrawScreen(Door& door, const SavedScreen& saved);

// What a shell or a chat interrupts and gives back exactly: the local screen, the cursor
// and the entry being typed.
struct InterruptedInput {
  explicit InterruptedInput(Door& door);  // saves them
  void Restore(Door& door) const;         // redraws the screen, puts cursor and entry back
  SavedScreen screen{};
  int row = 1;
  int col = 1;
  std::string input_text;
};
// Served from InputLine for every local key; key_code as InputLine computes it.
void HandleSysopKey(Door& door, int key_code);

// Minutes since the running chat began (0 without one), across midnight as well.
int ChatMinutes(const Door& door, const common::CivilTime& now);

}  // namespace door
