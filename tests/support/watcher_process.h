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
#include "support/terminal_reader.h"

namespace testing_support {

struct WatcherOptions {
  std::filesystem::path program;    // the varnwatch to run
  std::filesystem::path directory;  // the door's directory
  std::vector<std::string> args;    // after the program name
  int rows = 25;
  int cols = 80;
  uid_t uid = static_cast<uid_t>(-1);  // run as this user (the test runs as root); -1: as is
};

class WatcherProcess : public TerminalReader {
 public:
  explicit WatcherProcess(const WatcherOptions& options);  // throws std::runtime_error
  ~WatcherProcess();
  WatcherProcess(const WatcherProcess&) = delete;
  WatcherProcess& operator=(const WatcherProcess&) = delete;

  pid_t pid() const { return pid_; }
  // WaitFor, WaitForText and Drain read its output into the terminal (its screen).
  void Type(const std::string& keys);      // as typed on its terminal
  int terminal_fd() const { return fd_; }  // the test's side of its terminal
  void Signal(int signal_number);
  // The terminal window resized (its program is told with SIGWINCH).
  void Resize(int rows, int cols);
  // The terminal window closed: the test's side of it goes (its program sees a hang-up).
  void CloseTerminal();
  // Reads until it ends; its exit code, 128 + signal when killed, -1 when it did not end
  // in time.
  int WaitForExit(int timeout_ms = 10000);

  std::string output;  // every byte it wrote

 private:
  void Take(const std::string& bytes) override;
  pid_t pid_ = -1;
};

}  // namespace testing_support
