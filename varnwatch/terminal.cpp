// Before the terminal library's headers, whose capability macros would rewrite them.
#include "varnwatch/terminal.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "common/cp437.h"
#include "platform/dos_keys.h"
#include "platform/screen.h"

namespace varnwatch {

namespace {

using platform::Screen;

// PC colour number to the curses colour (black, blue, green, cyan, red, magenta, brown,
// white).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class CursesTerminal : public Terminal {
 public:
  explicit CursesTerminal(SCREEN* screen) : screen_(screen) {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    typeahead(-1);  // keys stay in the terminal until ReadKeys: the poll sees every one
    Colours();
  }
  ~CursesTerminal() override { End(); }

  int KeyboardFd() const override { return STDIN_FILENO; }

  std::vector<std::string> ReadKeys() override {
    std::vector<std::string> keys;
    if (!screen_ || suspended_) return keys;
    for (;;) {
      wint_t ch = 0;
      const int kind = wget_wch(stdscr, &ch);
      if (kind == ERR) return keys;
      std::string key;
      if (kind == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
          clearok(curscr, TRUE);
          resized_ = true;
          continue;
        }
        key = platform::DosKeyFromCursesKey(static_cast<int>(ch));
      } else if (ch == static_cast<wint_t>(kDetachKey)) {
        key = std::string(1, kDetachKey);
      } else if (ch == 0x1b) {
        key = platform::DosKeyFromSequence(EscapeSequence());
      } else {
        key = platform::DosKeyFromCharacter(static_cast<char32_t>(ch));
      }
      if (!key.empty()) keys.push_back(std::move(key));
    }
  }

  bool Fits() const override { return LINES >= Screen::kRows && COLS >= Screen::kCols; }

  void Draw(const platform::watch::ScreenState& screen, const std::string& footer) override {
    if (!screen_ || suspended_) return;
    if (!Fits()) {
      TooSmall();
      return;
    }
    if (resized_) {
      werase(stdscr);
      resized_ = false;
    }
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        DrawCell(row, col, screen.cells[static_cast<size_t>((row - 1) * Screen::kCols + col - 1)]);
      }
    }
    if (LINES > Screen::kRows) {
      wattr_set(stdscr, A_NORMAL, 0, nullptr);
      mvwaddnstr(stdscr, Screen::kRows, 0, footer.c_str(), -1);
      wclrtoeol(stdscr);
    }
    curs_set(screen.cursor_visible ? 1 : 0);
    wmove(stdscr, screen.cursor_row - 1, screen.cursor_col - 1);
    wrefresh(stdscr);
  }

  void Suspend() override {
    if (!screen_ || suspended_) return;
    endwin();
    suspended_ = true;
  }

  void Resume() override {
    if (!screen_ || !suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    // Blank until the door sends its whole screen again: what the shell left on the
    // terminal goes.
    wclear(stdscr);
    wrefresh(stdscr);
  }

  void End() override {
    if (!screen_) return;
    if (!suspended_) endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }

 private:
  void Colours() {
    if (!has_colors() || start_color() != OK) return;
    // 16 foregrounds on 8 backgrounds where the terminal has them, else bold for bright.
    sixteen_ = COLORS >= 16 && COLOR_PAIRS >= 128;
    const int foregrounds = sixteen_ ? 16 : 8;
    if (COLOR_PAIRS < foregrounds * 8 || assume_default_colors(COLOR_WHITE, COLOR_BLACK) != OK) {
      return;
    }
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        const short pair = Pair(fg, bg);
        if (pair == 0) continue;  // white on black is the terminal's default pair
        init_pair(pair, static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0)),
                  kCursesColour[bg]);
      }
    }
    colours_ = true;
  }

  short Pair(int fg, int bg) const {
    return static_cast<short>(bg * (sixteen_ ? 16 : 8) + (fg ^ 7));
  }

  void DrawCell(int row, int col, platform::Cell cell) {
    const int fg = cell.attr & 0x0f;
    const int bg = (cell.attr >> 4) & 0x07;
    attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colours_) {
      pair = Pair(sixteen_ ? fg : fg & 7, bg);
      if (!sixteen_ && (fg & 8)) attrs |= A_BOLD;
    } else {
      attrs |= (fg & 8) ? A_BOLD : 0;
      attrs |= bg != 0 ? A_REVERSE : 0;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cell.ch == 0 ? U' ' : common::Cp437Glyph(cell.ch)),
                       L'\0'};
    cchar_t cc{};
    setcchar(&cc, text, attrs, pair, nullptr);
    // The terminal's bottom-right cell cannot be written without scrolling: inserted.
    if (row == LINES && col == COLS) {
      wmove(stdscr, row - 1, col - 1);
      wins_wch(stdscr, &cc);
    } else {
      mvwadd_wch(stdscr, row - 1, col - 1, &cc);
    }
  }

  void TooSmall() {
    werase(stdscr);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    char size[96];
    std::snprintf(size, sizeof size, "This terminal is %d x %d; the node's screen needs 80 x 25.",
                  COLS, LINES);
    const char* lines[] = {size, "Make the terminal larger, or press Ctrl-] to detach."};
    for (int i = 0; i < 2; ++i) {
      const int width = static_cast<int>(std::strlen(lines[i]));
      mvwaddnstr(stdscr, std::max(0, LINES / 2 - 1 + i), std::max(0, (COLS - width) / 2), lines[i],
                 COLS);
    }
    curs_set(0);
    wrefresh(stdscr);
    resized_ = true;
  }

  // After an ESC curses did not decode: the bytes that came with it.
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

  SCREEN* screen_;
  bool suspended_ = false;
  bool colours_ = false;
  bool sixteen_ = false;
  bool resized_ = true;
};

void UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) return;
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Start(std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "watching a node needs a terminal (standard input and output)";
    return nullptr;
  }
  UseUtf8Locale();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    why = "the terminal type TERM is unknown here";
    return nullptr;
  }
  return std::make_unique<CursesTerminal>(screen);
}

}  // namespace varnwatch
