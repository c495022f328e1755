// The console that lives in memory only: the screen is kept, keys come only from the
// keyboard queue (a test's PushKey, the watchers).
#include "platform/console/local_console.h"

namespace platform {

namespace {

class HeadlessConsole : public LocalConsole {
 public:
  bool HasTerminal() const override { return false; }
  int KeyboardFd() const override { return -1; }
  bool TerminalKeyPending() override { return false; }
  std::string ReadTerminalKey() override { return {}; }
  void Draw() override {}
  void Beep() override {}
  void Suspend() override {}
  void Resume() override {}
  void Shutdown() override {}
};

}  // namespace

std::unique_ptr<LocalConsole> MakeHeadlessConsole() {
  return std::make_unique<HeadlessConsole>();
}

}  // namespace platform
