#pragma once
// The local console: the PC screen (a Screen) and keyboard. When the door has a terminal
// of its own that is not the caller's line, the screen is shown there through ncursesw
// and keys are read there; otherwise the console is headless and lives in memory.
//
// Keys come as DOS key codes: one character, or NUL followed by the scan code for
// extended keys (F1..F10 59..68, Home 71, Up 72, Left 75, Right 77, End 79, Down 80,
// Alt-X 45, Alt-N 49).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace platform {

class LocalConsole {
 public:
  virtual ~LocalConsole() = default;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  virtual bool HasTerminal() const = 0;
  // The descriptor a wait watches for local keys; -1 when headless.
  virtual int KeyboardFd() const = 0;
  // True when a key is already waiting (pending keys need no wait).
  virtual bool KeyPending() = 0;
  // The next key as a DOS key code ("" when none): never blocks.
  virtual std::string ReadKey() = 0;
  // Shows what changed on the screen (called before every wait).
  virtual void Present() = 0;
  virtual void Beep() = 0;  // the local speaker
  // Around the sysop's shell: give the terminal back, then take it again and repaint.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Puts the terminal back as it was found.
  virtual void Shutdown() = 0;
  // Asks Shutdown to leave the last screen's text (rows 1 to 23, the lines that hold
  // anything) on the terminal, below what it showed before, so that the closing lines
  // stay visible after the program has ended.
  void KeepLastScreenAtShutdown() { keep_last_screen_ = true; }

  // Keys typed by a test as if at the local keyboard.
  void PushKey(std::string key) { injected_.push_back(std::move(key)); }

  // Writes the screen in the .BIN format (80 x 25 character/attribute pairs) to `path`
  // whenever it is presented and has changed: a picture of exactly what the sysop saw.
  void SetScreenDumpPath(std::string path) { dump_path_ = std::move(path); }

 protected:
  std::string TakeInjectedKey() {
    if (injected_.empty()) return {};
    std::string key = std::move(injected_.front());
    injected_.pop_front();
    return key;
  }
  bool HasInjectedKey() const { return !injected_.empty(); }
  bool keep_last_screen() const { return keep_last_screen_; }
  // Called by Present.
  void DumpScreenIfAsked();

 private:
  Screen screen_;
  std::deque<std::string> injected_;
  std::string dump_path_;
  uint64_t dumped_generation_ = 0;
  bool keep_last_screen_ = false;
};

// A console that lives in memory only (no terminal): for tests, and for doors started
// without a terminal of their own.
std::unique_ptr<LocalConsole> MakeHeadlessConsole();

// The door's console: the terminal at /dev/tty when there is one that is not the
// caller's line (caller_fds are the line's descriptors, or -1 when the line is not on a
// descriptor the door already has, as for a serial device it opens itself) and ncurses
// knows its type; headless otherwise. A controlling terminal that is itself a serial
// port (it has modem lines) counts as the caller's. A local run (`local_only`) uses the
// terminal the door was started on even when it is standard input and output.
std::unique_ptr<LocalConsole> MakeLocalConsole(int caller_in_fd, int caller_out_fd,
                                               bool local_only);

}  // namespace platform
