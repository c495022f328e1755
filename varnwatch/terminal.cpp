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

#include "platform/console/curses_cells.h"
#include "platform/console/screen.h"

namespace varnwatch {

namespace {

using platform::Screen;

// A curses screen that is live, suspended for the shell, or ended. Once ended, screen_ is null and
// Draw, ReadKeys, Suspend, Resume and End return at once, so a late call touches no freed screen.
class CursesTerminal : public Terminal {
 public:
  explicit CursesTerminal(SCREEN* screen) : screen_(screen) {
    platform::curses_cells::TakeKeysRaw();
    typeahead(-1);  // keys stay in the terminal until ReadKeys: the poll sees every one
    colours_ = platform::curses_cells::SetUp();
  }
  ~CursesTerminal() override { End(); }

  int KeyboardFd() const override { return STDIN_FILENO; }

  std::vector<std::string> ReadKeys() override {
    std::vector<std::string> keys;
    if (!screen_ || suspended_) return keys;
    std::string key;
    // Reads until NextKey has no more; empty keys are dropped. NextKey is also handed resized_,
    // the flag that makes the next Draw erase the window.
    while (platform::curses_cells::NextKey(key, resized_)) {
      if (!key.empty()) keys.push_back(std::move(key));
    }
    return keys;
  }

  bool Fits() const override { return !platform::curses_cells::TooSmall(kFewestRows); }
  bool OneStatusRow() const override { return LINES < Screen::kRows; }
  void SwitchStatusRow() override { status_row_ = status_row_ == 24 ? 25 : 24; }

  void Draw(const platform::watch::ScreenState& screen, const std::string& footer) override {
    if (!screen_ || suspended_) return;
    if (!Fits()) {
      TooSmall();
      return;
    }
    // The loop below writes only the node's cells, so anything outside them, or a too-small
    // message, would stay on the terminal without this erase.
    if (resized_) {
      werase(stdscr);
      resized_ = false;
    }
    // The node's row drawn on each terminal row: all 25, or rows 1..23 and one status row.
    const int rows = std::min(LINES, Screen::kRows);
    const auto node_row = [&](int row) {
      // With 24 lines, rows is 24: terminal row 24 takes node row 24 or 25, and rows 1 to 23 stand
      // for themselves.
      return rows < Screen::kRows && row == rows ? Shown() : row;
    };
    for (int row = 1; row <= rows; ++row) {
      const int from = node_row(row);
      for (int col = 1; col <= Screen::kCols; ++col) {
        // The cells lie row after row, so node row 25, column 1 is cell 24 * 80 + 0 = 1920.
        platform::curses_cells::Draw(
            colours_, row, col,
            screen.cells[static_cast<size_t>((from - 1) * Screen::kCols + col - 1)]);
      }
    }
    // Curses counts rows from 0, so the footer is on the 26th line; a terminal of exactly 25 has
    // none.
    if (LINES > Screen::kRows) {
      wattr_set(stdscr, A_NORMAL, 0, nullptr);
      mvwaddnstr(stdscr, Screen::kRows, 0, footer.c_str(), -1);
      wclrtoeol(stdscr);
    }
    // The cursor where the node has it, when that row is shown.
    int cursor_row = screen.cursor_row;
    if (rows < Screen::kRows && cursor_row >= kFewestRows)
      cursor_row = cursor_row == Shown() ? rows : 0;
    curs_set(screen.cursor_visible && cursor_row > 0 ? 1 : 0);
    if (cursor_row > 0) wmove(stdscr, cursor_row - 1, screen.cursor_col - 1);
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
    // Puts back the modes curses runs in, which endwin gave up for the shell.
    reset_prog_mode();
    // Blank until the door sends its whole screen again: what the shell left on the
    // terminal goes.
    wclear(stdscr);
    wrefresh(stdscr);
  }

  void End() override {
    if (!screen_) return;
    // A suspended screen has already had its endwin.
    if (!suspended_) endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }

 private:
  void TooSmall() {
    werase(stdscr);
    const std::string lines[] = {
        platform::curses_cells::TooSmallMessage("the node's screen", kFewestRows),
        "Make the terminal larger, or press Ctrl-] to detach."};
    for (int i = 0; i < 2; ++i) {
      platform::curses_cells::DrawTextRow(std::max(1, LINES / 2 + i), lines[i], true);
    }
    curs_set(0);
    wrefresh(stdscr);
    // Makes the next Draw that fits erase this message first.
    resized_ = true;
  }

  // The status row a terminal of 24 rows shows (24 or 25).
  int Shown() const { return status_row_; }

  SCREEN* screen_;
  bool suspended_ = false;
  int status_row_ = 24;
  platform::curses_cells::Colours colours_;
  bool resized_ = true;
};

// Must run before newterm, as ncursesw takes its character encoding from LC_CTYPE. Plain C is the
// last resort.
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
  // newterm returns null for an unknown terminal type, where initscr would end the program without
  // giving the caller a reason.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    why = "the terminal type TERM is unknown here";
    return nullptr;
  }
  return std::make_unique<CursesTerminal>(screen);
}

}  // namespace varnwatch
