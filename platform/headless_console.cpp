// The console that lives in memory only: the screen is kept, keys come only from
// PushKey.
#include "platform/local_console.h"

#include "platform/files.h"

namespace platform {

void LocalConsole::DumpScreenIfAsked() {
  if (dump_path_.empty() || screen_.Generation() == dumped_generation_) return;
  dumped_generation_ = screen_.Generation();
  try {
    WriteFileAtomic(dump_path_, screen_.DumpBin());
  } catch (const common::BasicError&) {
    dump_path_.clear();  // a picture is not worth failing the run for
  }
}

namespace {

class HeadlessConsole : public LocalConsole {
 public:
  bool HasTerminal() const override { return false; }
  int KeyboardFd() const override { return -1; }
  bool KeyPending() override { return HasInjectedKey(); }
  std::string ReadKey() override { return TakeInjectedKey(); }
  void Present() override { DumpScreenIfAsked(); }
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
