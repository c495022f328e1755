#pragma once
// The local console: the PC screen (a Screen) and keyboard. When the door has a terminal
// of its own that is not the caller's line, the screen is shown there through ncursesw
// and keys are read there; otherwise the console is headless and lives in memory.
//
// Keys come as DOS key codes: one character, or NUL followed by the scan code for
// extended keys (F1..F10 59..68, Home 71, Up 72, Left 75, Right 77, End 79, Down 80,
// Alt-X 45, Alt-N 49).
#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/console/front_end.h"
#include "platform/console/screen.h"

namespace platform {

class LocalConsole {
 public:
  LocalConsole();
  virtual ~LocalConsole();

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  virtual bool HasTerminal() const = 0;
  // The descriptor a wait watches for local keys; -1 when headless.
  virtual int KeyboardFd() const = 0;
  // True when a key is already waiting (pending keys need no wait).
  bool KeyPending() { return !injected_.empty() || TerminalKeyPending(); }
  // The next key as a DOS key code ("" when none): never blocks. The keyboard queue
  // (keys a test typed, keys a watcher sent) comes before the terminal's own keys.
  std::string ReadKey();
  // Where the last key ReadKey gave came from: 0 for the console's own keyboard (or a
  // test), otherwise the id of the watcher that sent it.
  int LastKeySource() const { return last_key_source_; }
  // Shows what changed on the screen (called before every wait): in the screen dump, to
  // the watchers, on the terminal.
  void Present();
  // Whether the console's own terminal shows the screen (the sysop's F9): when it does
  // not, the terminal stays blank. The screen itself, which the watchers are shown and
  // saved screens are taken from, is kept either way.
  void SetTerminalShown(bool shown) { terminal_shown_ = shown; }
  bool TerminalShown() const { return terminal_shown_; }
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

  // Keys typed by a test as if at the local keyboard, or sent by watcher `source`.
  void PushKey(std::string key, int source = 0) { injected_.push_back({std::move(key), source}); }
  size_t QueuedKeys() const { return injected_.size(); }
  static constexpr size_t kKeyQueueLimit = 32;

  // Another front end of this console (the node's watchers): it sees what Present
  // shows; its keys join the keyboard queue.
  void AttachFrontEnd(std::unique_ptr<ConsoleFrontEnd> front_end);
  ConsoleFrontEnd* front_end() const { return front_end_.get(); }
  // The descriptors a wait watches for this console: its keyboard (unless `keyboard` is
  // false: a pause that no key ends), its terminal's changes of size and the attached
  // front end's. Taken after Present, which may set the front end's timer.
  void AddWaitFds(std::vector<pollfd>& fds, bool keyboard = true) const;
  // After such a wait: takes in a change of the terminal's size (the next Present draws
  // for it) and serves the attached front end (for watchers: new ones, their keys,
  // updates that are due). True when a descriptor in `fds` that is neither the
  // terminal's size nor the front end's is ready; a wait woken by those alone goes on
  // waiting unless a key is now pending.
  bool ServeWait(std::span<const pollfd> fds);

  // Writes the screen in the .BIN format (80 x 25 character/attribute pairs) to `path`
  // whenever it is presented and has changed: a picture of exactly what the sysop saw.
  void SetScreenDumpPath(std::string path) { dump_path_ = std::move(path); }

 protected:
  // The front end's own keyboard and display.
  virtual bool TerminalKeyPending() = 0;
  virtual std::string ReadTerminalKey() = 0;  // "" when none; never blocks
  virtual void Draw() = 0;                    // shows what changed on the terminal
  // A descriptor that becomes readable when the terminal changes its size (-1: none),
  // and what takes that change in.
  virtual int ResizeFd() const { return -1; }
  virtual void TakeResize() {}
  bool keep_last_screen() const { return keep_last_screen_; }

 private:
  struct QueuedKey {
    std::string key;
    int source = 0;
  };
  void DumpScreenIfAsked();

  Screen screen_;
  std::deque<QueuedKey> injected_;
  int last_key_source_ = 0;
  std::unique_ptr<ConsoleFrontEnd> front_end_;
  std::string dump_path_;
  uint64_t dumped_generation_ = 0;
  bool keep_last_screen_ = false;
  bool terminal_shown_ = true;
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
