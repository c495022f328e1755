// F10: the sysop and the caller type to each other on a cleared screen until the sysop
// presses ESC; the interrupted input then carries on where it was.
#include <string>

#include "common/basic_number.h"
#include "common/date_time.h"
#include "door/display.h"
#include "door/input.h"
#include "door/sysop.h"

namespace door {

void SysopChat(Door& door) {
  auto& state = door.state;
  auto& caller = door.caller;

  // The chat always shows on the local screen.
  const int16_t saved_display = caller.local_display;
  caller.local_display = -1;

  const InterruptedInput interrupted(door);

  ClearScreen(door, 0);
  const common::CivilTime start = door.clock.Now();
  PrintAt(door, "Sysop CHAT active at " + common::HourMinuteText(start), 15, 0, 0, 0, 0, 0, 1, 0, 0,
          0);
  state.chat_start_minute = common::MinuteOfDay(start);

  state.chat_active = 1;
  state.cursor_row = 3;
  state.cursor_col = 1;
  state.input_text.clear();
  auto& screen = door.console.screen();
  for (;;) {
    screen.MoveCursor(state.cursor_row, state.cursor_col);
    if (state.input_text == "\x1b") break;
    InputLine(door, 0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
  }

  state.input_text.clear();
  NewLines(door, 2);
  const common::CivilTime end = door.clock.Now();
  PrintAt(door, "Sysop CHAT ended at " + common::HourMinuteText(end), 15, 0, 0, 0, 0, 0, 1, 0, 0,
          0);

  // The chat's minutes are given back to the caller.
  caller.time_adjust = common::ClampInteger(caller.time_adjust - ChatMinutes(door, end));
  state.chat_start_minute = -1;
  DrawStatusLine(door);

  state.chat_active = 0;
  caller.local_display = saved_display;

  PressEnter(door);
  interrupted.Restore(door);
}

}  // namespace door
