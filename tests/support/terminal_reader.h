#pragma once
// A program's output read into a test's terminal emulator: the waits the test helpers
// that run real programs share (the door on its line, varnwatch on its terminal). Every
// read polls with a deadline, so a program that stops talking fails the test instead of
// hanging it.
#include <functional>
#include <string>

#include "support/caller_terminal.h"

namespace testing_support {

class TerminalReader {
 public:
  virtual ~TerminalReader() = default;

  // Reads output into the terminal until `done` holds. False when the output ended or
  // the time passed first.
  bool WaitFor(const std::function<bool(const CallerTerminal&)>& done, int timeout_ms = 10000);
  bool WaitForText(const std::string& text, int timeout_ms = 10000);
  // Reads whatever has arrived, without waiting; false once the output has ended.
  bool Drain();

  CallerTerminal terminal;

 protected:
  // Reads once, waiting up to `timeout_ms`; false at the end of the output.
  bool PumpOnce(int timeout_ms);
  // What one read brought: into the terminal, answered where the terminal answers.
  virtual void Take(const std::string& bytes) = 0;

  int fd_ = -1;  // the test's side of the program's output
  bool ended_ = false;
};

}  // namespace testing_support
