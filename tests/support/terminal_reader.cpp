/*
 * Feeds a program's output to the terminal emulator through poll and read. WaitFor and Drain both
 * loop over PumpOnce, which hands the bytes to the subclass's Take; once ended_ is set, nothing
 * more is read.
 */
#include "support/terminal_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "support/door_process.h"

namespace testing_support {

bool TerminalReader::PumpOnce(int timeout_ms) {
  if (ended_ || fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // A negative timeout would make poll wait forever, so it becomes 0.
  const int n = poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
  // A timeout or a failed poll is not the end of the output; the caller's own deadline decides
  // when to give up.
  if (n <= 0) return true;
  char buf[16384];
  const ssize_t got = read(fd_, buf, sizeof buf);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) {  // end of file on a socket, EIO on a pseudo-terminal's master
    ended_ = true;
    return false;
  }
  Take(std::string(buf, static_cast<size_t>(got)));
  return true;
}

bool TerminalReader::Drain() {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (ended_ || fd_ < 0) return false;
    if (poll(&p, 1, 0) <= 0) return true;
    if (!PumpOnce(0)) return false;
  }
}

bool TerminalReader::WaitFor(const std::function<bool(const CallerTerminal&)>& done,
                             int timeout_ms) {
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  for (;;) {
    // Tested before the deadline, so even a timeout of 0 checks the current screen.
    if (done(terminal)) return true;
    const int64_t left = deadline - MonotonicNowMs();
    if (left <= 0) return false;
    if (!PumpOnce(static_cast<int>(left))) return done(terminal);
  }
}

bool TerminalReader::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&](const CallerTerminal& t) { return t.Contains(text); }, timeout_ms);
}

}  // namespace testing_support
