// PrintAt, the one output primitive, and the clearing, new-line and colour routines
// around it. The caller and the local screen receive the same bytes.
#include "door/display.h"

#include <algorithm>
#include <string>

#include "common/text.h"
#include "door/markup.h"
#include "door/sysop.h"

namespace door {

namespace {

constexpr int kLastRow = 23;
constexpr int kLastCol = 80;

bool CallerOnLine(const Door& door) {
  return door.caller.local_mode == 0 && door.line;
}

// Only the ASCII letters change, as BASIC's UCASE$ and LCASE$ do: code page 437 bytes
// above 127 stay as they are whatever the locale.
void ConvertCase(std::string& text, int case_mode) {
  if (case_mode == 1) text = common::ToUpper(text);
  if (case_mode == -1) text = common::ToLower(text);
}

}  // namespace

AnsiColor AnsiColorCodes(const Door& door, int fg, int bg) {
  if (door.caller.color_enabled == 0) return {"\x1b[1;37;", "40m"};
  // PC colour order (blue before red) to ANSI colour digits.
  static constexpr char kAnsiDigit[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  AnsiColor colour;
  if (fg >= 0 && fg <= 14) {
    colour.foreground =
        std::string("\x1b[") + (fg >= 8 ? '1' : '0') + ";3" + kAnsiDigit[fg % 8] + ";";
  } else {
    colour.foreground = "\x1b[1;37;";
  }
  colour.background = std::string("4") + (bg >= 1 && bg <= 7 ? kAnsiDigit[bg] : '0') + "m";
  return colour;
}

std::string BlinkSequence(const AnsiColor& colour, int /*fg*/) {
  std::string blinking = colour.Sequence();
  if (blinking.size() < 3) return blinking;
  // A bright colour is set first and then made blinking: the blink digit replaces the
  // bright one, so bright colours need both copies.
  const bool bright = blinking[2] == '1';
  blinking[2] = '5';
  return bright ? colour.Sequence() + blinking : blinking;
}

void PrintAt(Door& door, std::string& text, int fg, int bg, int blink, int beep, int row, int col,
             int new_line, int centre, int case_mode, int markup) {
  DoorState& state = door.state;
  if (row != 0) state.cursor_row = row;
  if (col != 0) state.cursor_col = col;
  ConvertCase(text, case_mode);

  const RenderedText rendered =
      RenderText(door, text, fg, bg, blink != 0, markup != 0 && !state.echo_active);
  const int length = static_cast<int>(rendered.plain.size());

  state.cursor_row = std::clamp(state.cursor_row, 1, kLastRow);
  state.cursor_col = std::clamp(state.cursor_col, 1, kLastCol);
  if (centre == 1 && length < 81) state.cursor_col = 80 - length >= 2 ? (80 - length) / 2 : 1;

  std::string out;
  if (door.caller.ansi_enabled == -1) {
    out = "\x1b[" + std::to_string(state.cursor_row) + ";" + std::to_string(state.cursor_col) + "f";
    out += door.caller.color_enabled == -1 ? rendered.coloured : rendered.plain;
    out += "\x1b[0m";
  } else {
    out = rendered.plain;
  }

  // The local screen takes everything, whether the sysop's terminal shows it or not: it
  // is what the watchers see and what the shell and the chat put back.
  platform::Screen& screen = door.console.screen();
  screen.MoveCursor(state.cursor_row, state.cursor_col);
  screen.Write(out);
  if (CallerOnLine(door)) door.line->SendText(beep != 0 ? out + '\a' : out);

  state.cursor_col = std::min(kLastCol, state.cursor_col + length);
  if (new_line != 0) NewLines(door, 1);
  // The local console driver keeps the colour the output string left (ESC[0m for an ANSI
  // caller), exactly as the caller's terminal does, so a blink sequence that only adds
  // blink ("[5;34;40m") shows the same colour on both screens.
  state.echo_active = false;
}

void PrintAt(Door& door, std::string_view text, int fg, int bg, int blink, int beep, int row,
             int col, int new_line, int centre, int case_mode, int markup) {
  std::string copy(text);
  PrintAt(door, copy, fg, bg, blink, beep, row, col, new_line, centre, case_mode, markup);
}

void NewLines(Door& door, int count) {
  if (count < 1) return;
  DoorState& state = door.state;
  for (int i = 0; i < count; ++i) {
    if (CallerOnLine(door)) door.line->SendText("\r\n");
    // The local text window (rows 1..23) scrolls by itself at its last row. The local
    // cursor starts from the framework's row: after a print that reached column 80 the
    // console driver has already moved on a row, which the caller's terminal has not.
    platform::Screen& screen = door.console.screen();
    screen.MoveCursor(state.cursor_row, state.cursor_col);
    screen.Write("\r\n");
    ++state.cursor_row;
    if (state.cursor_row > kLastRow) {
      if (CallerOnLine(door) && state.input_text != "\r") door.line->SendText("\r\n");
      state.cursor_row = kLastRow;
    }
  }
  state.cursor_col = 1;
}

namespace {

void Clear(Door& door, int& background, bool ansi) {
  if (background >= 32) {
    background = 0;
  } else if (background >= 24) {
    background -= 24;
  } else if (background >= 16) {
    background -= 16;
  } else if (background >= 8) {
    background -= 8;
  }
  door.state.cursor_row = 1;
  door.state.cursor_col = 1;
  const std::string clear = AnsiColorCodes(door, 15, background).Sequence() + "\x1b[2J";
  if (CallerOnLine(door)) door.line->SendText(ansi ? clear : "\f");
  platform::Screen& screen = door.console.screen();
  screen.MoveCursor(1, 1);
  screen.Write(clear + "\r\n");
  DrawStatusLine(door);
}

}  // namespace

void ClearScreen(Door& door, int& background) {
  Clear(door, background, door.caller.ansi_enabled == -1);
}

void ClearScreenAtStart(Door& door) {
  int background = 0;
  Clear(door, background, door.caller.ansi_enabled == -1 || door.caller.color_enabled == -1);
}

void ClearScreen(Door& door, int&& background) {
  int value = background;
  ClearScreen(door, value);
}

}  // namespace door
