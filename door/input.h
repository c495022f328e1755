#pragma once
// Console input with carrier, inactivity and time supervision.
#include <cstdint>
#include <string>

#include "door/door.h"

namespace door {

// Reads one entry into door.state.input_text ("-1" after a time-out). Parameters in
// order: max_length (0 or less: no limit), timeout_seconds (absolute value; 0 never),
// echo colours, auto_return, prompt (with markup), prompt colours, prompt row and
// column (0: current), echo (1 shows accepted characters).
void InputLine(Door& door, int max_length, int32_t timeout_seconds, int echo_fg, int echo_bg,
               int auto_return, std::string prompt, int prompt_fg, int prompt_bg, int prompt_row,
               int prompt_col, int echo);

void PressEnter(Door& door);
void PressEnterOrExit(Door& door);
void DetectAnsi(Door& door);
// Inactivity, time-left and port-refresh checks; may end the door.
void CheckTime(Door& door);
[[noreturn]] void CarrierLost(Door& door);
int32_t SecondsOfDay(Door& door);

// Notes a keystroke now: last_activity and its monotonic twin, and the line's output
// deadline from them.
void MarkActivity(Door& door);
// The line's output deadline: a caller who stops reading holds output up no longer than
// the inactivity check would let an idle caller stay.
void SetOutputDeadline(Door& door);
// The end of an idle session: "Keyboard timeout after ...", 3 s, DoorExit "Y".
[[noreturn]] void InactivityTimeout(Door& door);
// The key code of a local key: its first two characters as a little-endian number.
int KeyCode(const std::string& key);
// The inactivity message for a limit in seconds ("Keyboard timeout after 3.0 minutes . . .").
std::string InactivityMessage(int limit_seconds);

// Blocks until the caller's line, the local keyboard or a hang-up has something, or the
// monotonic deadline passes (deadline_ms < 0: none). Presents the output first.
void WaitForInput(Door& door, int64_t deadline_ms);

// Sends what the door has written and the line keeps back, and shows the local screen
// (and the watchers) as it stands: before every wait, so that nobody waits for what the
// door has not sent.
void PresentOutput(Door& door);

}  // namespace door
