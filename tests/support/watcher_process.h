#pragma once
// A real varnwatch for tests, run as a sysop runs it: in the door's directory, on a
// pseudo-terminal of its own (80 x 25 unless asked otherwise, TERM xterm-256color),
// whose screen the test reads through an independent terminal emulator (libvterm).
// Every read polls with a deadline; the destructor kills a varnwatch still running.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/caller_terminal.h"

namespace testing_support {

struct WatcherOptions {
  std::filesystem::path program;    // the varnwatch to run
  std::filesystem::path directory;  // the door's directory
  std::vector<std::string> args;    // after the program name
  int rows = 25;
  int cols = 80;
  uid_t uid = static_cast<uid_t>(-1);  // run as this user (the test runs as root); -1: as is
};

class WatcherProcess {
 public:
  explicit WatcherProcess(const WatcherOptions& options);  // throws std::runtime_error
  ~WatcherProcess();
  WatcherProcess(const WatcherProcess&) = delete;
  WatcherProcess& operator=(const WatcherProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads its output into the terminal until `done` holds; false when it ended or the
  // time passed first.
  bool WaitFor(const std::function<bool(const CallerTerminal&)>& done, int timeout_ms = 10000);
  bool WaitForText(const std::string& text, int timeout_ms = 10000);
  void Type(const std::string& keys);  // as typed on its terminal
  // Reads whatever it has written, without waiting; false once it has ended.
  bool Drain();
  int terminal_fd() const { return fd_; }  // the test's side of its terminal
  void Signal(int signal_number);
  // Reads until it ends; its exit code, 128 + signal when killed, -1 when it did not end
  // in time.
  int WaitForExit(int timeout_ms = 10000);

  CallerTerminal terminal;  // its screen
  std::string output;       // every byte it wrote

 private:
  bool PumpOnce(int timeout_ms);
  pid_t pid_ = -1;
  int fd_ = -1;
  bool ended_ = false;
};

}  // namespace testing_support
