// The sysop's status area on rows 24 and 25 of the local screen, and the key help that
// can take its place. Both are drawn with direct cell writes on the local screen only:
// the caller never receives these rows.
#include <string>

#include "common/basic_number.h"
#include "common/date_time.h"
#include "door/sysop.h"
#include "dropfile/caller_record.h"

namespace door {

namespace {

constexpr uint8_t kBar = 0x70;       // black on white
constexpr uint8_t kNode = 0x4E;      // yellow on red
constexpr uint8_t kBlinkBar = 0xF0;  // blinking black on white

// Writes `text` from (row, col) in `attr`; cells past column 80 are dropped. Returns the
// column after the text.
int PutText(platform::Screen& screen, int row, int col, const std::string& text, uint8_t attr) {
  for (const char ch : text) {
    if (col >= 1 && col <= platform::Screen::kCols) {
      screen.Put(row, col, platform::Cell{static_cast<uint8_t>(ch), attr});
    }
    ++col;
  }
  return col;
}

void BlankRows(platform::Screen& screen) {
  for (int row = 24; row <= 25; ++row) PutText(screen, row, 1, std::string(80, ' '), kBar);
}

// The node number as it opens both lines: the number with its leading blank, padded to
// three columns for one-digit nodes.
std::string NodeText(int node) {
  std::string text = common::NumberText(node);
  if (node < 10) text += ' ';
  return text;
}

// Minutes right-aligned so that the last digit lands in column 73.
void PutMinutes(platform::Screen& screen, int row, int minutes) {
  const std::string digits = common::BareNumber(minutes);
  const int width = minutes > 999 ? 4 : 3;
  const int col = minutes > 999 ? 70 : 71;
  std::string field = digits;
  if (static_cast<int>(field.size()) < width) {
    field.insert(0, static_cast<size_t>(width) - field.size(), ' ');
  }
  PutText(screen, row, col, field, kBar);
}

// Groups of three digits separated by commas ("2,400"); the value is 1000 or more.
std::string WithThousands(int value) {
  std::string digits = common::BareNumber(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<size_t>(i), ",");
  }
  return digits;
}

std::string TimesOnText(int times_on) {
  if (times_on >= 1000) return WithThousands(times_on);
  if (times_on >= 10) return common::BareNumber(times_on);
  return common::NumberText(times_on) + " ";
}

// Back to the door's own window and cursor after drawing rows 24 and 25. The status area
// is written cell by cell, so the console driver's colour stays what the caller's byte
// stream left it: setting it here would tint the next print differently on the two screens.
void RestoreConsole(Door& door) {
  auto& screen = door.console.screen();
  screen.SetWindow(1, 23);
  screen.MoveCursor(door.state.cursor_row, door.state.cursor_col);
  screen.SetCursorVisible(true);
}

char FlagLetter(int flag) {
  return flag == -1 ? 'Y' : 'N';
}

void DrawHelp(Door& door) {
  auto& screen = door.console.screen();
  const auto& caller = door.caller;
  screen.SetWindow(1, 25);
  BlankRows(screen);
  int col = PutText(screen, 24, 1, NodeText(caller.node_number), kNode);
  std::string help;
  if (dropfile::IsPcboardKind(caller.dropfile_kind)) {
    help =
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
        "\x1b = Level-";
  } else {
    help =
        " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
        "\x1b = Subtract Level ";
  }
  PutText(screen, 24, col, help, kBar);
  PutText(screen, 25, 1,
          "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat", kBar);
  PutText(screen, 25, 12, std::string(1, FlagLetter(caller.printer_on)), kBar);
  PutText(screen, 25, 24, std::string(1, FlagLetter(caller.page_bell_on)), kBar);
  PutText(screen, 25, 47, std::string(1, FlagLetter(caller.caller_alarm_on)), kBar);
  RestoreConsole(door);
}

int16_t ToInteger16(int value) {
  return common::ClampInteger(value);
}

}  // namespace

int ChatMinutes(const Door& door, const common::CivilTime& now) {
  if (door.state.chat_start_minute < 0) return 0;
  int minutes = common::MinuteOfDay(now) - door.state.chat_start_minute;
  if (minutes < 0) minutes += 1440;
  return minutes;
}

void DrawStatusLine(Door& door) {
  auto& caller = door.caller;
  auto& state = door.state;
  const common::CivilTime now_time = door.clock.Now();

  int now = common::MinuteOfDay(now_time);
  if (now < state.door_start_minute) now += 1440;
  state.minutes_in_door = ToInteger16(now - state.door_start_minute);
  int used = now - caller.logon_minute;
  if (used < 0) used += 1440;
  caller.minutes_used = ToInteger16(used);
  // The minutes of a running chat are the sysop's: they are given back when it ends, so
  // they must not run the caller out of time meanwhile.
  const int chat_minutes = state.chat_start_minute >= 0 ? ChatMinutes(door, now_time) : 0;
  int left = caller.minutes_allowed - (caller.time_adjust - chat_minutes) - state.minutes_in_door;
  if (left < 1) left = 0;
  caller.minutes_left = ToInteger16(left);

  // Drawn whether the sysop's terminal shows it or not (F9): the watchers see it.
  state.help_shown = 0;

  auto& screen = door.console.screen();
  screen.SetWindow(1, 25);
  BlankRows(screen);

  // Row 24: node, connection, caller, title, minutes used, exit flag, logon time.
  int col = PutText(screen, 24, 1, NodeText(caller.node_number), kNode);
  std::string connection = "(" + caller.baud_text;
  if (caller.local_mode == 0 && caller.error_corrected != 0) connection += 'E';
  connection += ") " + caller.caller_name;
  col = PutText(screen, 24, col, connection, kBar);
  const std::string title = state.door_title + state.door_version;
  int title_col = (79 - static_cast<int>(title.size())) / 2;
  if (col > title_col) title_col = col + 2;
  PutText(screen, 24, title_col, title, kBar);
  PutMinutes(screen, 24, caller.minutes_used);
  if (dropfile::IsPcboardKind(caller.dropfile_kind)) {
    PutText(screen, 24, 74, caller.pcb_exit_flag, kBlinkBar);
  }
  PutText(screen, 24, 75, caller.logon_time, kBar);

  // Row 25: terminal, last call, level, calls and transfers, help hint, minutes left, clock.
  PutText(screen, 25, 1, caller.ansi_enabled == -1 ? "G" : "A", kBar);
  PutText(screen, 25, 3, "(" + caller.last_call_date + ")  ", kBar);
  PutText(screen, 25, 15, "Sec(0)=" + common::BareNumber(caller.security_level), kBar);
  PutText(screen, 25, 27,
          "Times On=" + TimesOnText(caller.times_on) + "  Up:Dn=" +
              common::BareNumber(caller.uploads) + ":" + common::BareNumber(caller.downloads),
          kBar);
  PutText(screen, 25, 60, "HOME=Help", kBar);
  PutMinutes(screen, 25, caller.minutes_left);
  PutText(screen, 25, 75, common::HourMinuteText(now_time), kBar);

  RestoreConsole(door);
}

void ToggleHelpLine(Door& door) {
  if (door.state.help_shown == 0) {
    door.state.help_shown = 1;
    DrawHelp(door);
  } else {
    door.state.help_shown = 0;
    DrawStatusLine(door);
  }
}

}  // namespace door
