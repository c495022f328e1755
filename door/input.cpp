// InputLine and the routines that share its supervision: the time check, carrier loss,
// the ANSI detection, the press-ENTER prompts and the second of the day.
#include "door/input.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/basic_number.h"
#include "common/date_time.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/exit.h"
#include "door/startup.h"
#include "door/sysop.h"
#include "platform/os/signals.h"

namespace door {

namespace {

// The monotonic instant at which the current wall-clock second began. Elapsed whole
// seconds counted from such instants step exactly when the second of the day steps, but
// neither stall nor jump at midnight or when the wall clock is set.
int64_t SecondStartMs(Door& door) {
  const int64_t into_second = door.clock.Now().microsecond / 1000;
  return door.clock.MonotonicMs() - into_second;
}

// Milliseconds until the next wall-clock second: the next instant any check can be due.
int64_t NextSecondMs(Door& door) {
  const int64_t into_second = door.clock.Now().microsecond / 1000;
  return door.clock.MonotonicMs() + (1000 - into_second);
}

bool Remote(const Door& door) {
  return door.caller.local_mode == 0 && door.line != nullptr;
}

// Whole seconds since the last keystroke. Someone who set last_activity directly (the
// sysop shell) has its monotonic twin brought in line first.
int64_t IdleSeconds(Door& door) {
  auto& state = door.state;
  if (state.last_activity != state.last_activity_seen) {
    int64_t behind = SecondsOfDay(door) - state.last_activity;
    if (behind < 0) behind += 86400;
    state.last_activity_ms = SecondStartMs(door) - behind * 1000;
    state.last_activity_seen = state.last_activity;
  }
  return (door.clock.MonotonicMs() - state.last_activity_ms) / 1000;
}

bool InRefreshWindow(int64_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

// Closes and re-opens the caller's line (it never hangs up), as a long-idle line may
// need it; the carrier-loss notification is off in between.
void RefreshPort(Door& door) {
  door.line->EnableCarrierNotification(false);
  door.line->Close();
  WaitSeconds(door, 2);
  OpenCallerLine(door);
  if (door.line->CarrierLost()) CarrierLost(door);
  door.line->RegisterCarrierHandler([&door] { CarrierLost(door); });
  door.line->EnableCarrierNotification(true);
}

// One entry being typed: the current line and the completed lines of a wrapped entry.
struct Entry {
  std::string line;
  std::vector<std::string> wrapped;  // grows as needed: a long entry loses nothing
  size_t wrapped_length = 0;
  int entry_col = 1;

  size_t Length() const { return line.size() + wrapped_length; }
  std::string Text() const {
    std::string text;
    for (const auto& w : wrapped) text += w;
    return text + line;
  }
  void Recount() {
    wrapped_length = 0;
    for (const auto& w : wrapped) wrapped_length += w.size();
  }
};

struct EchoActive {
  explicit EchoActive(Door& d) : door(d) { door.state.echo_active = true; }
  ~EchoActive() { door.state.echo_active = false; }
  Door& door;
};

void Backspace(Door& door, Entry& entry, int echo_fg, int echo_bg) {
  auto& state = door.state;
  if (!entry.line.empty()) {
    // The local screen is always kept, so the cursor comes from there.
    int row = state.cursor_row;
    int col = state.cursor_col;
    LocalBackspace(door, row, col);
    state.cursor_row = row;
    state.cursor_col = col;
    if (Remote(door)) door.line->SendText("\b \b");
    entry.line.pop_back();
    door.console.screen().MoveCursor(state.cursor_row, state.cursor_col);
  } else if (!entry.wrapped.empty()) {
    entry.line = entry.wrapped.back();
    const bool first = entry.wrapped.size() == 1;
    state.cursor_col = static_cast<int>(entry.line.size()) + (first ? entry.entry_col : 1);
    if (state.cursor_row > 1) --state.cursor_row;
    PrintAt(door, std::string_view(""), echo_fg, echo_bg, 0, 0, state.cursor_row, state.cursor_col,
            0, 0, 0, 0);
    entry.wrapped.pop_back();
    entry.Recount();
  }
}

// Moves the last word of a line that reached column 80 to the next row.
void WordWrap(Door& door, Entry& entry, int echo_fg, int echo_bg) {
  auto& state = door.state;
  if (state.cursor_col < 80) return;
  const size_t blank = entry.line.rfind(' ');
  if (blank == std::string::npos) return;
  const std::string tail = entry.line.substr(blank + 1);
  entry.wrapped.push_back(entry.line.substr(0, blank + 1));
  entry.wrapped_length += blank + 1;
  state.cursor_col -= static_cast<int>(tail.size());
  if (state.cursor_col < 1) state.cursor_col = 1;
  PrintAt(door, std::string(tail.size(), ' '), echo_fg, echo_bg, 0, 0, 0, state.cursor_col, 1, 0, 0,
          0);
  PrintAt(door, std::string_view(tail), echo_fg, echo_bg, 0, 0, 0, 0, 0, 0, 0, 0);
  entry.line = tail;
}

// Returns true when the entry is complete (auto-return).
bool Accept(Door& door, Entry& entry, char ch, int max_length, int echo_fg, int echo_bg,
            int auto_return, int echo) {
  {
    EchoActive echo_active(door);
    if (max_length > 0 && entry.Length() == static_cast<size_t>(max_length) && auto_return == 0) {
      PrintAt(door, std::string_view(""), 15, 0, 0, 1, 0, 0, 0, 0, 0, 0);
      return false;
    }
    if (echo == 1) {
      PrintAt(door, std::string_view(&ch, 1), echo_fg, echo_bg, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  entry.line.push_back(ch);
  WordWrap(door, entry, echo_fg, echo_bg);
  return max_length > 0 && auto_return == 1 && entry.Length() >= static_cast<size_t>(max_length);
}

void FinishEntry(Door& door, const Entry& entry) {
  if (door.state.skip_newline) {
    door.state.skip_newline = false;
  } else {
    NewLines(door, 1);
  }
  door.state.input_text = entry.Text();
}

bool Printable(uint8_t ch) {
  return ch > 31 && ch <= 127;
}

void PressEnterPrompt(Door& door, std::string_view ansi_text, std::string_view plain_text) {
  auto& state = door.state;
  if (state.cursor_row == 23) {
    NewLines(door, 1);
  } else {
    CLREOL(door, 23, 1, 0);
  }
  const bool ansi = door.caller.ansi_enabled == -1;
  const int saved_row = state.cursor_row;
  const int saved_col = state.cursor_col;
  if (ansi) {
    PrintAt(door, ansi_text, 12, 0, 0, 0, 23, 1, 0, 1, 0, 1);
  } else {
    if (state.cursor_row < 23) NewLines(door, 1);
    PrintAt(door, plain_text, 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  }
  state.skip_newline = true;
  InputLine(door, 1, 0, 10, 0, 1, "", 11, 0, 0, 0, 0);
  if (ansi) {
    CLREOL(door, 23, 1, 0);
    state.cursor_row = saved_row;
    state.cursor_col = saved_col;
  }
}

}  // namespace

int32_t SecondsOfDay(Door& door) {
  return common::SecondOfDay(door.clock.Now());
}

void MarkActivity(Door& door) {
  auto& state = door.state;
  state.last_activity = SecondsOfDay(door);
  state.last_activity_ms = SecondStartMs(door);
  state.last_activity_seen = state.last_activity;
  SetOutputDeadline(door);
}

void SetOutputDeadline(Door& door) {
  if (!door.line) return;
  // The instant the inactivity check would end the session (idle longer than the limit).
  const int limit = door.state.inactivity_limit < 60 ? 300 : door.state.inactivity_limit;
  door.line->SetOutputDeadline(&door.clock,
                               door.state.last_activity_ms + (int64_t{limit} + 1) * 1000);
}

void InactivityTimeout(Door& door) {
  NewLines(door, 2);
  PrintAt(door, InactivityMessage(door.state.inactivity_limit), 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
  WaitSeconds(door, 3);
  DoorExit(door, "Y");
}

int KeyCode(const std::string& key) {
  if (key.empty()) return 0;
  const int low = static_cast<uint8_t>(key[0]);
  const int high = key.size() > 1 ? static_cast<uint8_t>(key[1]) : 0;
  return low | (high << 8);
}

std::string InactivityMessage(int limit_seconds) {
  return "Keyboard timeout after" + common::NumberText(limit_seconds / 60) + "." +
         std::to_string(limit_seconds % 60 * 100 / 60) + " minutes . . .";
}

void InputLine(Door& door, int max_length, int32_t timeout_seconds, int echo_fg, int echo_bg,
               int auto_return, std::string prompt, int prompt_fg, int prompt_bg, int prompt_row,
               int prompt_col, int echo) {
  auto& state = door.state;
  state.input_text.clear();
  // The prompt itself is no keystroke: a prompt that comes back after its own time-out
  // (the board asking again, a question answered by waiting) leaves the caller's idle
  // time running, so that an idle caller is ended at the limit wherever he waits.
  const int64_t entry_ms = SecondStartMs(door);
  const int64_t timeout = std::llabs(static_cast<long long>(timeout_seconds));
  Entry entry;
  entry.entry_col = state.cursor_col;

  PrintAt(door, prompt, prompt_fg, prompt_bg, 0, 0, prompt_row, prompt_col, 0, 0, 0, 1);

  for (;;) {
    CheckTime(door);

    const int32_t second = SecondsOfDay(door);
    if (second % 30 == 0) {
      if (state.last_refresh_second != second) {
        DrawStatusLine(door);
        state.last_refresh_second = second;
      }
    } else {
      state.last_refresh_second = -1;
    }

    if (platform::HangupReceived()) CarrierLost(door);
    uint8_t remote = 0;
    if (Remote(door)) {
      if (door.line->CarrierLost()) CarrierLost(door);
      remote = door.line->ReadChar();
    }
    const std::string local = door.console.ReadKey();
    const uint8_t local_first = local.empty() ? 0 : static_cast<uint8_t>(local[0]);
    // Every key counts as activity, the caller's (ENTER and backspace too) and the
    // sysop's at the local keyboard or a watcher's.
    if (remote != 0 || !local.empty()) MarkActivity(door);

    if (remote == 8 || local == "\b") {
      Backspace(door, entry, echo_fg, echo_bg);
    } else if (remote == 13 || local == "\r") {
      FinishEntry(door, entry);
      return;
    } else if ((Printable(remote) || (local.size() == 1 && Printable(local_first))) &&
               remote <= 127 && !(local_first > 127)) {
      // A printable local key wins over a byte from the caller in the same pass.
      const char ch =
          local.size() == 1 && Printable(local_first) ? local[0] : static_cast<char>(remote);
      if (Accept(door, entry, ch, max_length, echo_fg, echo_bg, auto_return, echo)) {
        FinishEntry(door, entry);
        return;
      }
    }

    if (!local.empty()) {
      const int key_code = KeyCode(local);
      HandleSysopKey(door, key_code);
      // The sysop's ESC ends a chat line at once.
      if (key_code == 27 && state.input_text == "\x1b") return;
    }

    if (timeout != 0 && (door.clock.MonotonicMs() - entry_ms) / 1000 > timeout) {
      state.input_text = "-1";
      return;
    }

    WaitForInput(door, NextSecondMs(door));
  }
}

void CheckTime(Door& door) {
  auto& state = door.state;
  if (state.last_activity < 1) MarkActivity(door);
  const int64_t idle = IdleSeconds(door);
  if (state.inactivity_limit < 60) state.inactivity_limit = 300;

  if (idle > state.inactivity_limit) InactivityTimeout(door);
  if (door.caller.minutes_left < 2) {
    NewLines(door, 1);
    PrintAt(door, std::string_view("Sorry, but your time has expired!"), 12, 0, 0, 1, 0, 0, 1, 1, 0,
            0);
    DoorExit(door, "Y");
  }
  door.console.screen().MoveCursor(state.cursor_row, state.cursor_col);
  if (Remote(door) && InRefreshWindow(idle)) RefreshPort(door);
}

void CarrierLost(Door& door) {
  if (door.state.exiting) throw CarrierLostWhileExiting{};
  if (door.line) door.line->EnableCarrierNotification(false);
  ClearScreen(door, 0);
  auto& screen = door.console.screen();
  screen.MoveCursor(10, 20);
  screen.SetAttribute(0x0C);
  screen.Write("Carrier lost ...");
  screen.SetAttribute(0x0B);
  screen.Write(" Loading " + door.state.bbs_name);
  DoorExit(door, "N");
}

namespace {

// A cursor-position report, ESC [ row ; column R, as the caller's terminal sends it.
struct CursorReport {
  bool answered = false;  // a "[" came: the terminal speaks ANSI
  int row = 0, col = 0;   // 0 when the report was not complete or not well formed
};

// Reads the caller's answer to a cursor-position request until it is complete or the
// deadline passes; a hang-up ends the door.
CursorReport ReadCursorReport(Door& door, platform::CallerLine& line, int64_t deadline) {
  CursorReport report;
  int numbers[2] = {0, 0};
  int field = -1;  // -1 before "[", then 0 (row) and 1 (column)
  bool digits[2] = {false, false};
  for (;;) {
    // The carrier test reads what has arrived into the line's buffer, so it comes before
    // the buffer is emptied: a reply taken in by it must not wait unseen behind the poll.
    if (line.CarrierLost()) CarrierLost(door);
    while (line.CharWaiting()) {
      const uint8_t ch = line.ReadChar();
      if (ch == '[') {
        report.answered = true;
        field = 0;
        numbers[0] = numbers[1] = 0;
        digits[0] = digits[1] = false;
      } else if (field >= 0 && ch >= '0' && ch <= '9') {
        numbers[field] = std::min(numbers[field] * 10 + (ch - '0'), 9999);
        digits[field] = true;
      } else if (field == 0 && ch == ';') {
        field = 1;
      } else if (report.answered && ch == 'R') {
        if (field == 1 && digits[0] && digits[1]) {
          report.row = numbers[0];
          report.col = numbers[1];
        }
        return report;
      }
    }
    if (door.clock.MonotonicMs() >= deadline) return report;
    std::vector<pollfd> fds;
    if (line.InputFd() >= 0) fds.push_back({line.InputFd(), POLLIN, 0});
    // A hang-up ends the wait too (the line then reports the carrier lost).
    if (platform::HangupFd() >= 0) fds.push_back({platform::HangupFd(), POLLIN, 0});
    PresentOutput(door);
    door.console.AddWaitFds(fds, /*keyboard=*/false);  // the watchers are served meanwhile
    if (door.clock.Wait(fds, deadline)) door.console.ServeWait(fds);
  }
}

// One character that is three bytes in UTF-8 and one cell on the screen ("─", U+2500): a
// UTF-8 terminal moves its cursor by one column for it, a code page 437 terminal by three.
constexpr std::string_view kThreeByteGlyph = "\xe2\x94\x80";

}  // namespace

void DetectAnsi(Door& door) {
  auto& caller = door.caller;
  if (caller.local_mode == 1 || !door.line) {
    caller.ansi_enabled = -1;
    return;
  }
  auto& line = *door.line;
  line.PurgeInput();
  line.SendText(" ");
  line.SendText("\x1b[6n");

  // The reply is ESC [ row ; col R. Wait for all of it (so that none of it is taken for
  // typed keys later), but never longer than two seconds. Only a caller who answered is
  // asked the character-set question, at once, and given as long again for the answer: a
  // terminal that answered slowly (a loaded host) must not have its second answer come
  // in late, as keys.
  const int64_t wait_ms = platform::TickSecondsToMs(2);
  const CursorReport first = ReadCursorReport(door, line, door.clock.MonotonicMs() + wait_ms);
  if (first.answered) caller.ansi_enabled = -1;
  if (first.row > 0 && !door.state.charset_forced) {
    line.SendText(kThreeByteGlyph);
    line.SendText("\x1b[6n");
    const CursorReport second = ReadCursorReport(door, line, door.clock.MonotonicMs() + wait_ms);
    const bool utf8 = second.row == first.row && second.col == first.col + 1;
    caller.caller_charset = utf8 ? dropfile::CallerCharset::kUtf8 : dropfile::CallerCharset::kCp437;
    // What the question drew (one cell or three) is blanked, the cursor put back.
    const std::string back =
        "\x1b[" + std::to_string(first.row) + ";" + std::to_string(first.col) + "H";
    line.SendText(back + "   " + back);
    line.UseUtf8(utf8);
  }
  line.PurgeInput();
}

void PressEnter(Door& door) {
  PressEnterPrompt(door, " Press (%}ENTER}) to Continue ",
                   std::string(27, ' ') + " Press (ENTER) to Continue ");
}

void PressEnterOrExit(Door& door) {
  PressEnterPrompt(door, " Press (%}ENTER}) to Continue or (%}E}) to Exit ",
                   std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit");
}

}  // namespace door
