#include "platform/os/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// Signal handlers can only reach process-wide state; this is all of it.
std::atomic<bool> hangup_flag{false};
int pipe_read = -1;
int pipe_write = -1;

void OnHangup(int) {
  const int saved = errno;
  hangup_flag.store(true);
  if (pipe_write >= 0) {
    const char byte = 'h';
    [[maybe_unused]] const ssize_t n = write(pipe_write, &byte, 1);
  }
  errno = saved;
}

void MakePipe() {
  if (pipe_read >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  pipe_read = fds[0];
  pipe_write = fds[1];
}

}  // namespace

void InstallSignalHandlers() {
  MakePipe();

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);

  // No SA_RESTART: a blocked write or poll returns with EINTR and sees the hang-up.
  struct sigaction hangup {};
  hangup.sa_handler = OnHangup;
  sigemptyset(&hangup.sa_mask);
  hangup.sa_flags = 0;
  sigaction(SIGHUP, &hangup, nullptr);
  sigaction(SIGTERM, &hangup, nullptr);

  // A BBS may start the door with these blocked.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGHUP);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGPIPE);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool HangupReceived() {
  return hangup_flag.load();
}

int HangupFd() {
  return pipe_read;
}

void ResetHangupForTests() {
  hangup_flag.store(false);
  if (pipe_read < 0) return;
  char buf[64];
  while (read(pipe_read, buf, sizeof buf) > 0) {
  }
}

}  // namespace platform
