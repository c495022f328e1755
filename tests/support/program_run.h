#pragma once
// A program of the project run to its end as a sysop or a script runs it (varnkill,
// varnok-setup): its command line, directory and environment, standard input from a
// pipe or, for a program that draws on a terminal, a pseudo-terminal of its own. Every
// test that starts one of these programs goes through RunProgram, the one place where
// the program is executed. The run has a deadline: a program that hangs is killed and
// the test fails instead of hanging.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  std::filesystem::path program;
  std::vector<std::string> args;           // after the program name
  std::filesystem::path directory;         // its current directory; the test's when empty
  std::map<std::string, std::string> env;  // set on top of the test's environment
  std::string input;                       // its standard input, then the end of it
  // Standard input, output and error are a pseudo-terminal of 80 x 25 (its controlling
  // terminal, TERM xterm unless env sets it); `out` gets every byte shown there.
  bool on_terminal = false;
  int timeout_ms = 20000;
};

struct ProgramResult {
  int exit_code = -1;  // 128 + signal when killed; -1 when it did not end in time
  std::string out;     // standard output (on_terminal: everything on the terminal)
  std::string err;     // standard error (empty when on_terminal)
};

ProgramResult RunProgram(const ProgramRun& run);  // throws std::runtime_error

}  // namespace testing_support
