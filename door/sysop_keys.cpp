// The sysop's keys at the local console, served from InputLine for every local key.
#include <string>

#include "common/basic_number.h"
#include "door/exit.h"
#include "door/sysop.h"
#include "dropfile/caller_record.h"

namespace door {

namespace {

// Key codes: a character's code, or the scan code times 256 for an extended key.
enum KeyCode : int {
  kEsc = 27,
  kAltX = 45 * 256,
  kAltN = 49 * 256,
  kF3 = 61 * 256,
  kF4 = 62 * 256,
  kF5 = 63 * 256,
  kF7 = 65 * 256,
  kF8 = 66 * 256,
  kF9 = 67 * 256,
  kF10 = 68 * 256,
  kHome = 71 * 256,
  kUp = 72 * 256,
  kLeft = 75 * 256,
  kRight = 77 * 256,
  kDown = 80 * 256,
};

void Toggle(int16_t& flag) {
  flag = flag == -1 ? 0 : -1;
}

// A flag key: the flag changes and the help comes up with its new state.
void ToggleFlag(Door& door, int16_t& flag) {
  Toggle(flag);
  door.state.help_shown = 0;
  ToggleHelpLine(door);
}

// Alt-X and Alt-N: the PCBoard exit flag, set or cleared again.
void ToggleExitFlag(Door& door, const char* letter) {
  auto& caller = door.caller;
  if (dropfile::IsPcboardKind(caller.dropfile_kind)) {
    caller.pcb_exit_flag = caller.pcb_exit_flag == letter ? " " : letter;
  }
  DrawStatusLine(door);
}

// F9: the sysop's own terminal stops or starts showing the local screen. The local screen
// itself is kept either way (the watchers see it, the shell and the chat put it back),
// so the terminal shows it whole again when it comes back, and nothing of the caller's
// screen or a watcher's changes.
void ToggleLocalDisplay(Door& door) {
  if (door.caller.local_display != -1) {
    door.caller.local_display = -1;
    DrawStatusLine(door);
  } else {
    door.caller.local_display = 0;
  }
}

}  // namespace

void HandleSysopKey(Door& door, int key_code) {
  auto& caller = door.caller;
  switch (key_code) {
    case kUp:
      caller.time_adjust = common::ClampInteger(caller.time_adjust - 5);
      DrawStatusLine(door);
      break;
    case kDown:
      caller.time_adjust = common::ClampInteger(caller.time_adjust + 5);
      DrawStatusLine(door);
      break;
    case kLeft:
      caller.security_level = common::ClampLong(static_cast<long long>(caller.security_level) - 1);
      DrawStatusLine(door);
      break;
    case kRight:
      caller.security_level = common::ClampLong(static_cast<long long>(caller.security_level) + 1);
      DrawStatusLine(door);
      break;
    case kHome:
      ToggleHelpLine(door);
      break;
    case kF3:
      ToggleFlag(door, caller.printer_on);
      break;
    case kF4:
      ToggleFlag(door, caller.page_bell_on);
      break;
    case kF7:
      ToggleFlag(door, caller.caller_alarm_on);
      break;
    case kF5:
      SysopShell(door);
      break;
    case kF8:
      DoorExit(door, "Y");
    case kF9:
      ToggleLocalDisplay(door);
      break;
    case kF10:
      if (door.state.chat_active == 0) SysopChat(door);
      break;
    case kAltX:
      ToggleExitFlag(door, "X");
      break;
    case kAltN:
      ToggleExitFlag(door, "N");
      break;
    case kEsc:
      // Ends a running chat: the chat's InputLine sees this text and returns at once.
      if (door.state.chat_active != 0) door.state.input_text = "\x1b";
      break;
    default:
      break;
  }
}

}  // namespace door
