// What every local console shares, whatever its terminal: the keyboard queue, the
// screen dump, and the front end attached besides (the watchers).
#include "platform/console/local_console.h"

#include "platform/files/files.h"

namespace platform {

LocalConsole::LocalConsole() = default;
LocalConsole::~LocalConsole() = default;

std::string LocalConsole::ReadKey() {
  if (!injected_.empty()) {
    QueuedKey next = std::move(injected_.front());
    injected_.pop_front();
    last_key_source_ = next.source;
    return std::move(next.key);
  }
  last_key_source_ = 0;
  return ReadTerminalKey();
}

void LocalConsole::Present() {
  DumpScreenIfAsked();
  if (front_end_) front_end_->Present(screen_);
  Draw();
}

void LocalConsole::DumpScreenIfAsked() {
  if (dump_path_.empty() || screen_.Generation() == dumped_generation_) return;
  dumped_generation_ = screen_.Generation();
  try {
    WriteFileAtomic(dump_path_, screen_.DumpBin());
  } catch (const common::BasicError&) {
    dump_path_.clear();  // a picture is not worth failing the run for
  }
}

void LocalConsole::AttachFrontEnd(std::unique_ptr<ConsoleFrontEnd> front_end) {
  front_end_ = std::move(front_end);
  if (!front_end_) return;
  // A watcher's keys are the local keyboard's. The queue holds what a PC's keyboard
  // buffer would and no more: a flood of keys from a watcher is dropped, not stored.
  front_end_->SetKeySink([this](std::string key, int source) {
    if (injected_.size() < kKeyQueueLimit) PushKey(std::move(key), source);
  });
}

void LocalConsole::AddWaitFds(std::vector<pollfd>& fds, bool keyboard) const {
  if (keyboard && KeyboardFd() >= 0) fds.push_back({KeyboardFd(), POLLIN, 0});
  // Every wait, also one that no key ends: a terminal made larger is drawn at once.
  if (ResizeFd() >= 0) fds.push_back({ResizeFd(), POLLIN, 0});
  if (front_end_) front_end_->AddWaitFds(fds);
}

bool LocalConsole::ServeWait(std::span<const pollfd> fds) {
  std::vector<pollfd> others;
  const int resize_fd = ResizeFd();
  if (resize_fd >= 0) {
    for (const pollfd& p : fds) {
      if (p.fd != resize_fd) {
        others.push_back(p);
      } else if (p.revents != 0) {
        TakeResize();
      }
    }
    fds = others;
  }
  if (front_end_) return front_end_->Serve(fds, screen_);
  for (const pollfd& p : fds) {
    if (p.revents != 0) return true;
  }
  return false;
}

}  // namespace platform
