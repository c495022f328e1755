#pragma once
// A local console for tests whose keyboard follows a script: each step is a key (or no
// key) and an action run as the key is read, such as moving the clock or letting the
// caller type. The screen lives in memory; shell suspends and resumes are counted.
#include <deque>
#include <functional>
#include <string>

#include "platform/console/local_console.h"

namespace testing_support {

class ScriptedConsole : public platform::LocalConsole {
 public:
  struct Step {
    std::string key;               // "" reads as no key in that pass
    std::function<void()> action;  // may be empty
  };

  void Add(std::string key, std::function<void()> action = {}) {
    steps_.push_back(Step{std::move(key), std::move(action)});
  }
  bool Done() const { return steps_.empty(); }

  bool HasTerminal() const override { return false; }
  int KeyboardFd() const override { return -1; }
  bool TerminalKeyPending() override { return !steps_.empty(); }
  std::string ReadTerminalKey() override;
  void Draw() override {}
  void Beep() override {}
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Shutdown() override {}

  int suspends = 0;
  int resumes = 0;

 private:
  std::deque<Step> steps_;
};

}  // namespace testing_support
