// The BBS's own driver: the door's standard input and output. A terminal there (the
// pseudo-terminal a BBS runs doors on, often left in cooked mode) is made fully raw
// and put back as it was at Close, at destruction and at exit.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/line/descriptor_line.h"
#include "platform/line/stdio_line.h"

namespace platform {

namespace {

// The mode to put back if the program ends without closing the line (exit()).
struct PendingRestore {
  bool active = false;
  int fd = -1;
  termios mode{};
};
PendingRestore pending_restore;

void RestoreAtExit() {
  if (pending_restore.active) tcsetattr(pending_restore.fd, TCSANOW, &pending_restore.mode);
  pending_restore.active = false;
}

class StdioLine : public DescriptorLine {
 public:
  StdioLine(int in_fd, int out_fd) : DescriptorLine(in_fd, out_fd) {}
  ~StdioLine() override { RestoreMode(); }

  void Open(int port, int& inout, bool fossil) override {
    DescriptorLine::Open(port, inout, fossil);
    if (IsOpen() && !raw_ && isatty(in_fd()) && tcgetattr(in_fd(), &saved_) == 0) {
      termios raw = saved_;
      cfmakeraw(&raw);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (tcsetattr(in_fd(), TCSANOW, &raw) == 0) {
        raw_ = true;
        static const bool registered = std::atexit(RestoreAtExit) == 0;
        (void)registered;
        pending_restore = PendingRestore{true, in_fd(), saved_};
      }
    }
  }

  // The output kept back goes out while the terminal is still raw (and the partner of the
  // caller's last CR is read while reads still return single bytes); the mode is put back
  // after. The other way round a cooked terminal's LF to CR LF would turn every CR LF of
  // the last screen into CR CR LF.
  void Close() override {
    DescriptorLine::Close();
    RestoreMode();
  }

 private:
  void RestoreMode() {
    if (!raw_) return;
    // TCSANOW: output already written was processed when written, and a drain could
    // wait for ever on a line held by flow control.
    tcsetattr(in_fd(), TCSANOW, &saved_);
    raw_ = false;
    if (pending_restore.fd == in_fd()) pending_restore.active = false;
  }

  termios saved_{};
  bool raw_ = false;
};

}  // namespace

std::unique_ptr<CallerLine> MakeStdioLine() {
  return MakeStdioLineOn(STDIN_FILENO, STDOUT_FILENO);
}

std::unique_ptr<CallerLine> MakeStdioLineOn(int in_fd, int out_fd) {
  return std::make_unique<StdioLine>(in_fd, out_fd);
}

}  // namespace platform
