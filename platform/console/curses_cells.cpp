// Before the terminal library's headers, whose capability macros would rewrite them.
#include "platform/console/curses_cells.h"

#define NCURSES_NOMACROS
#include <curses.h>

#include <algorithm>
#include <cstdio>

#include "common/cp437.h"
#include "platform/console/dos_keys.h"

namespace platform::curses_cells {

namespace {

// PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 white) to the curses colour.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The colour pair of a PC foreground (0..15, or 0..7 without bright colours) on a
// background; white on black is pair 0.
short PairFor(const Colours& colours, int fg, int bg) {
  return static_cast<short>(bg * (colours.sixteen ? 16 : 8) + (fg ^ 7));
}

// After an ESC that curses did not decode: the bytes that came with it (Alt and a key,
// or a sequence curses does not know).
std::string EscapeSequence() {
  std::string seq = "\x1b";
  wint_t ch = 0;
  if (wget_wch(stdscr, &ch) != OK || ch >= 0x80) return seq;
  seq.push_back(static_cast<char>(ch));
  if (ch != '[' && ch != 'O') return seq;
  for (int i = 0; i < 16; ++i) {
    if (wget_wch(stdscr, &ch) != OK || ch >= 0x80) break;
    seq.push_back(static_cast<char>(ch));
    if (ch >= 0x40 && ch <= 0x7e && !(seq.size() == 3 && ch == '[')) break;
  }
  return seq;
}

}  // namespace

void TakeKeysRaw() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
}

Colours SetUp() {
  Colours colours;
  if (!has_colors() || start_color() != OK) return colours;
  colours.sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
  const int foregrounds = colours.sixteen ? 16 : 8;
  if (COLOR_PAIRS < foregrounds * 8) return colours;
  // Pair 0 is the terminal's default: made white on black, it serves colour 7 on 0, so
  // 8 x 8 fits in the 64 pairs of an 8-colour terminal.
  if (assume_default_colors(COLOR_WHITE, COLOR_BLACK) != OK) return colours;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < foregrounds; ++fg) {
      const short pair = PairFor(colours, fg, bg);
      if (pair == 0) continue;
      const short curses_fg = static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
      init_pair(pair, curses_fg, kPcToCurses[bg]);
    }
  }
  colours.on = true;
  return colours;
}

void Draw(const Colours& colours, int row, int col, Cell cell) {
  const int fg = cell.attr & 0x0f;
  const int bg = (cell.attr >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (cell.attr & 0x80) attrs |= A_BLINK;
  if (colours.on) {
    pair = PairFor(colours, colours.sixteen ? fg : fg & 7, bg);
    if (!colours.sixteen && (fg & 8)) attrs |= A_BOLD;
  } else {
    if (fg & 8) attrs |= A_BOLD;
    if (bg != 0) attrs |= A_REVERSE;
  }
  wchar_t text[2] = {static_cast<wchar_t>(cell.ch == 0 ? U' ' : common::Cp437Glyph(cell.ch)),
                     L'\0'};
  cchar_t cc{};
  setcchar(&cc, text, attrs, pair, nullptr);
  // The bottom-right cell cannot be written without scrolling: insert it instead.
  if (row == LINES && col == COLS) {
    wmove(stdscr, row - 1, col - 1);
    wins_wch(stdscr, &cc);
  } else {
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);
  }
}

bool NextKey(std::string& key, bool& resized) {
  wint_t ch = 0;
  const int kind = wget_wch(stdscr, &ch);
  if (kind == ERR) return false;
  key.clear();
  if (kind == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      resized = true;
      clearok(curscr, TRUE);
    } else {
      key = DosKeyFromCursesKey(static_cast<int>(ch));
    }
  } else if (ch == 0x1b) {
    key = DosKeyFromSequence(EscapeSequence());
  } else {
    key = DosKeyFromCharacter(static_cast<char32_t>(ch));
  }
  return true;
}

bool TooSmall(int rows) {
  return LINES < rows || COLS < Screen::kCols;
}

std::string TooSmallMessage(std::string_view what, int rows) {
  char size[48];
  std::snprintf(size, sizeof size, "This terminal is %d x %d; ", COLS, LINES);
  return size + std::string(what) + " needs 80 x " + std::to_string(rows) +
         (rows < Screen::kRows ? " at least." : ".");
}

void DrawTextRow(int row, std::string_view text, bool centred, bool reverse) {
  if (row < 1 || row > LINES) return;
  const int width = std::min(static_cast<int>(text.size()), COLS);
  const int col = centred ? std::max(0, (COLS - width) / 2) : 0;
  wattr_set(stdscr, reverse ? A_REVERSE : A_NORMAL, 0, nullptr);
  wmove(stdscr, row - 1, 0);
  if (reverse) {
    // The whole row, so that it reads as a note and not as part of the screen; the
    // bottom-right cell is left alone (writing it would scroll).
    const int last = row == LINES ? COLS - 1 : COLS;
    for (int c = 0; c < last; ++c) mvwaddch(stdscr, row - 1, c, ' ');
  } else {
    wclrtoeol(stdscr);
  }
  mvwaddnstr(stdscr, row - 1, col, text.data(), width == COLS && row == LINES ? width - 1 : width);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

}  // namespace platform::curses_cells
