// The local console on a terminal of the door's own, through ncursesw. All curses
// calls of the door are in this file and in curses_cells.cpp, which draws the cells and
// reads the keys (varnwatch shares it).
// Before the terminal library's headers, whose capability macros (`lines`, ...) would
// rewrite its declarations.
#include "common/text.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

#include "common/cp437.h"
#include "platform/console/curses_cells.h"
#include "platform/console/local_console.h"
#include "platform/os/terminal_identity.h"

namespace platform {

namespace {

// The rows the program draws on; 24 and 25 hold the sysop's status area.
constexpr int kCallerRows = 23;

// ncursesw draws UTF-8 only when the character type locale says so.
void UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) return;
  std::setlocale(LC_CTYPE, "C");
}

// The signal dispositions ncurses would take over (it installs its own clean-up
// handlers, which end the program); they are put back after it starts.
class SavedSignals {
 public:
  SavedSignals() {
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
  }
  void Restore() {
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGTSTP, SIGQUIT, SIGHUP};
  static constexpr size_t kCount = sizeof kSignals / sizeof kSignals[0];
  struct sigaction saved_[kCount] {};
};

// True when the terminal type is one curses can drive full-screen; asks without
// letting the terminal library print anything.
bool TerminalTypeUsable(int out_fd) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return false;
  int status = 0;
  if (setupterm(type, out_fd, &status) != OK || status != 1) return false;
  char cup[] = "cup";
  const char* move = tigetstr(cup);
  const bool usable = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return usable;
}

// A change of the terminal's size wakes the door's waits through a pipe: curses learns of
// it from its own signal handler, which this one calls on, but a wait blocked in poll
// would only see it at its deadline.
struct ResizeSignal {
  int pipe_fds[2] = {-1, -1};
  struct sigaction curses_action {};
  bool installed = false;
};
ResizeSignal g_resize;

void OnResize(int signal_number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const char byte = 1;
  if (g_resize.pipe_fds[1] >= 0) {
    const ssize_t written = write(g_resize.pipe_fds[1], &byte, 1);
    (void)written;  // a full pipe wakes the wait already
  }
  const struct sigaction& next = g_resize.curses_action;
  if (next.sa_flags & SA_SIGINFO) {
    if (next.sa_sigaction) next.sa_sigaction(signal_number, info, context);
  } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN && next.sa_handler) {
    next.sa_handler(signal_number);
  }
  errno = saved_errno;
}

// Installs the handler in front of curses' own; the descriptor to wait on, -1 when none.
int WatchResizes() {
  if (g_resize.installed) return g_resize.pipe_fds[0];
  if (g_resize.pipe_fds[0] < 0 && pipe2(g_resize.pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_sigaction = &OnResize;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGWINCH, &action, &g_resize.curses_action) != 0) return -1;
  g_resize.installed = true;
  return g_resize.pipe_fds[0];
}

void StopWatchingResizes() {
  if (!g_resize.installed) return;
  sigaction(SIGWINCH, &g_resize.curses_action, nullptr);
  g_resize.installed = false;
}

class CursesConsole : public LocalConsole {
 public:
  CursesConsole(SCREEN* screen, FILE* in, FILE* out, bool own_files)
      : screen_(screen), in_(in), out_(out), own_files_(own_files) {
    set_term(screen_);
    curses_cells::TakeKeysRaw();
    colours_ = curses_cells::SetUp();
    clearok(curscr, TRUE);
    resize_fd_ = WatchResizes();
  }

  ~CursesConsole() override { Shutdown(); }

  bool HasTerminal() const override { return screen_ != nullptr; }
  int KeyboardFd() const override { return screen_ ? fileno(in_) : -1; }
  int ResizeFd() const override { return screen_ ? resize_fd_ : -1; }

  void TakeResize() override {
    char bytes[64];
    while (read(resize_fd_, bytes, sizeof bytes) > 0) {
    }
    Drain();  // curses has the new size for its next key: the next Draw uses it
  }

  bool TerminalKeyPending() override {
    if (!pending_.empty()) return true;
    Drain();
    return !pending_.empty();
  }

  std::string ReadTerminalKey() override {
    if (pending_.empty()) Drain();
    if (pending_.empty()) return {};
    std::string key = std::move(pending_.front());
    pending_.pop_front();
    return key;
  }

  void Draw() override {
    if (!screen_ || suspended_) return;
    set_term(screen_);
    if (!TerminalShown()) {
      // The sysop's F9: a blank terminal until the display comes back, then all of it.
      if (!blank_) {
        werase(stdscr);
        curs_set(0);
        wrefresh(stdscr);
        blank_ = true;
      }
      shown_generation_ = std::numeric_limits<uint64_t>::max();
      return;
    }
    blank_ = false;
    const Screen& s = screen();
    if (s.Generation() == shown_generation_) return;
    shown_generation_ = s.Generation();
    if (resized_) {
      werase(stdscr);  // what the old size left beyond the new one goes
      resized_ = false;
    }
    // A terminal smaller than the screen shows what fits and says so on its last row.
    const bool too_small = curses_cells::TooSmall();
    const int rows = std::min(Screen::kRows, too_small ? LINES - 1 : LINES);
    const int cols = std::min(Screen::kCols, COLS);
    for (int row = 1; row <= rows; ++row) {
      for (int col = 1; col <= cols; ++col) curses_cells::Draw(colours_, row, col, s.At(row, col));
    }
    if (too_small) {
      curses_cells::DrawTextRow(LINES, curses_cells::TooSmallMessage("the door's screen"), false,
                                true);
    }
    const bool cursor_shown = s.CursorVisible() && s.CursorRow() <= rows && s.CursorCol() <= cols;
    curs_set(cursor_shown ? 1 : 0);
    if (cursor_shown) wmove(stdscr, s.CursorRow() - 1, s.CursorCol() - 1);
    wrefresh(stdscr);
  }

  void Beep() override {
    if (!screen_ || suspended_) return;
    set_term(screen_);
    beep();
  }

  void Suspend() override {
    if (!screen_ || suspended_) return;
    set_term(screen_);
    endwin();
    suspended_ = true;
  }

  void Resume() override {
    if (!screen_ || !suspended_) return;
    set_term(screen_);
    suspended_ = false;
    reset_prog_mode();
    clearok(curscr, TRUE);
    shown_generation_ = std::numeric_limits<uint64_t>::max();
    Present();
  }

  void Shutdown() override {
    if (!screen_) return;
    StopWatchingResizes();
    set_term(screen_);
    if (!suspended_) {
      endwin();
      if (keep_last_screen()) WriteLastScreenText();
    }
    delscreen(screen_);
    screen_ = nullptr;
    if (own_files_) {
      std::fclose(in_);
      std::fclose(out_);
    }
    in_ = out_ = nullptr;
  }

 private:
  // The text of the rows that hold anything, as plain lines on the terminal given back
  // (the full-screen picture itself goes with the terminal's alternate screen).
  void WriteLastScreenText() {
    const Screen& s = screen();
    int first = 0, last = 0;
    for (int row = 1; row <= kCallerRows; ++row) {
      if (common::Trim(s.RowText(row)).empty()) continue;
      if (first == 0) first = row;
      last = row;
    }
    if (first == 0) return;
    std::string text;
    for (int row = first; row <= last; ++row) {
      text += common::Cp437GlyphsToUtf8(common::TrimRight(s.RowText(row))) + "\r\n";
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
  }

  // Takes every key the terminal has sent, so none waits inside curses unseen by a poll
  // of the keyboard descriptor.
  void Drain() {
    if (!screen_ || suspended_) return;
    set_term(screen_);
    std::string key;
    bool resized = false;
    while (curses_cells::NextKey(key, resized)) {
      if (!key.empty()) pending_.push_back(std::move(key));
    }
    if (resized) {
      resized_ = true;
      shown_generation_ = std::numeric_limits<uint64_t>::max();
    }
  }

  SCREEN* screen_;
  FILE* in_;
  FILE* out_;
  bool own_files_;
  bool suspended_ = false;
  bool blank_ = false;    // the terminal is blank while the display is off
  bool resized_ = false;  // the terminal changed its size since the last Draw
  int resize_fd_ = -1;
  curses_cells::Colours colours_;
  uint64_t shown_generation_ = std::numeric_limits<uint64_t>::max();
  std::deque<std::string> pending_;
};

// Starts curses on a terminal; nullptr when it cannot (and then nothing was printed).
std::unique_ptr<LocalConsole> StartCurses(int in_fd, int out_fd, bool own_fds) {
  auto give_up = [&]() -> std::unique_ptr<LocalConsole> {
    if (own_fds) {
      close(in_fd);
      if (out_fd != in_fd) close(out_fd);
    }
    return nullptr;
  };
  if (!isatty(in_fd) || !isatty(out_fd)) return give_up();
  UseUtf8Locale();
  if (!TerminalTypeUsable(out_fd)) return give_up();
  FILE* in = own_fds ? fdopen(in_fd, "r") : stdin;
  FILE* out = own_fds ? fdopen(out_fd, "w") : stdout;
  if (in == nullptr || out == nullptr) {
    if (in && own_fds) std::fclose(in);
    if (out && own_fds) std::fclose(out);
    return nullptr;
  }
  SavedSignals signals;
  SCREEN* screen = newterm(nullptr, out, in);
  signals.Restore();
  if (screen == nullptr) {
    if (own_fds) {
      std::fclose(in);
      std::fclose(out);
    }
    return nullptr;
  }
  return std::make_unique<CursesConsole>(screen, in, out, own_fds);
}

}  // namespace

std::unique_ptr<LocalConsole> MakeLocalConsole(int caller_in_fd, int caller_out_fd,
                                               bool local_only) {
  if (local_only && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    if (auto console = StartCurses(STDIN_FILENO, STDOUT_FILENO, /*own_fds=*/false)) {
      return console;
    }
    return MakeHeadlessConsole();
  }
  if (!local_only &&
      (IsControllingTerminal(caller_in_fd) || IsControllingTerminal(caller_out_fd))) {
    return MakeHeadlessConsole();
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return MakeHeadlessConsole();
  // A controlling terminal with modem lines is a serial port: a BBS on a serial getty
  // runs the door there, so it may be the caller's line even when no descriptors say so.
  int modem_lines = 0;
  if (!local_only && ioctl(tty, TIOCMGET, &modem_lines) == 0) {
    close(tty);
    return MakeHeadlessConsole();
  }
  const int tty_in = fcntl(tty, F_DUPFD_CLOEXEC, 3);
  if (tty_in < 0) {
    close(tty);
    return MakeHeadlessConsole();
  }
  if (auto console = StartCurses(tty_in, tty, /*own_fds=*/true)) return console;
  return MakeHeadlessConsole();
}

}  // namespace platform
