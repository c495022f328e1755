#pragma once
// The real varn10, started as a BBS starts a native door: in its own directory, with the
// caller's line as its standard input and output (a socket pair here) and "FD" on the
// command line. The test plays the caller through an independent terminal.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/caller_terminal.h"

namespace e2e {

namespace fs = std::filesystem;

// A temporary game directory, removed at the end.
class GameDir {
 public:
  GameDir();
  ~GameDir();
  const fs::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const { return fs::exists(path_ / name); }

 private:
  fs::path path_;
};

// A DOOR.SYS for "Test Caller" on COM1 with colour, bare LF line ends.
std::string DoorSysText();
// VARN.CFG: the framework's four lines, then the game's fields.
std::string ConfigText(const std::string& game_fields);

class DoorRun {
 public:
  // Starts varn10 with `args` in `dir`; env holds extra variables. With clock_control
  // the door's test clock is moved by AdvanceClock (descriptor 3 in the door).
  DoorRun(const fs::path& dir, const std::string& args,
          const std::map<std::string, std::string>& env, bool clock_control = false);
  ~DoorRun();

  // Reads the door's output into the terminal (answering its cursor-position requests)
  // until `done` holds. False when the door ended or 10 seconds passed first.
  bool WaitFor(const std::function<bool(const testing_support::CallerTerminal&)>& done,
               int timeout_ms = 10000);
  bool WaitForText(const std::string& text, int timeout_ms = 10000);
  void Type(const std::string& keys);
  // Moves the door's clock forward (needs clock_control).
  void AdvanceClock(int64_t ms);
  // Reads until the door closes the line, then reaps it; the exit status, or -1 when it
  // did not end within the time.
  int WaitForExit(int timeout_ms = 10000);

  testing_support::CallerTerminal terminal;
  std::string transcript;  // every byte the door sent

 private:
  bool PumpOnce(int timeout_ms);  // false at end of line
  pid_t pid_ = -1;
  int fd_ = -1;
  int clock_fd_ = -1;
  bool ended_ = false;
};

}  // namespace e2e
