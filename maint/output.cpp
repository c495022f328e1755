// The two places varnkill's screen lines go: the sysop's terminal, or plain text.
#include <poll.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "maint/maintenance.h"

namespace maint {

namespace {

// Holds references only, so the console and the clock must outlive it; main creates both before
// the output.
class ConsoleOutput : public Output {
 public:
  ConsoleOutput(platform::LocalConsole& console, platform::Clock& clock)
      : console_(console), clock_(clock) {}

  void ClearScreen() override {
    console_.screen().ClearAll(0x07);
    console_.Present();
  }
  void Print(int row, int col, int colour, std::string_view text) override {
    auto& screen = console_.screen();
    screen.MoveCursor(row, col);
    // The mask keeps the four foreground bits and leaves the background black: colour 12 becomes
    // 0x0c. The attribute goes back to 0x07 after the text so that later writes don't inherit the
    // colour.
    screen.SetAttribute(static_cast<uint8_t>(colour & 0x0f));
    screen.Write(text);
    screen.SetAttribute(0x07);
    console_.Present();
  }
  void Pause(int seconds) override {
    // A key typed before the pause skips the wait altogether and is consumed below.
    if (!console_.KeyPending()) {
      const int64_t deadline = clock_.MonotonicMs() + int64_t{seconds} * 1000;
      pollfd keyboard{console_.KeyboardFd(), POLLIN, 0};
      std::span<pollfd> fds;
      // Without a keyboard descriptor the span stays empty, and the wait runs on time alone.
      if (keyboard.fd >= 0) fds = std::span<pollfd>(&keyboard, 1);
      if (!clock_.Pause(fds, deadline)) return;  // the time is up
    }
    // A key ended the pause; it is used up.
    while (console_.KeyPending()) console_.ReadKey();
  }

 private:
  platform::LocalConsole& console_;
  platform::Clock& clock_;
};

class PlainOutput : public Output {
 public:
  PlainOutput(std::ostream& out, platform::Clock* clock) : out_(out), clock_(clock) {}
  void ClearScreen() override {}
  void Print(int, int, int, std::string_view text) override {
    // The screen's heading drawn again after a clear is the same line for a reader of
    // the log.
    for (const std::string& line : written_)
      if (line == text) return;
    written_.emplace_back(text);
    if (clock_) {
      const common::CivilTime now = clock_->Now();
      out_ << common::DateText(now) << ' ' << common::TimeText(now) << ' ';
    }
    out_ << text << '\n';
    out_.flush();
  }
  void Pause(int) override {}

 private:
  std::ostream& out_;
  platform::Clock* clock_;  // the time in front of each line, when given
  std::vector<std::string> written_;
};

}  // namespace

std::unique_ptr<Output> MakeConsoleOutput(platform::LocalConsole& console, platform::Clock& clock) {
  return std::make_unique<ConsoleOutput>(console, clock);
}

std::unique_ptr<Output> MakePlainOutput(std::ostream& out) {
  return std::make_unique<PlainOutput>(out, nullptr);
}

std::unique_ptr<Output> MakePlainOutput(std::ostream& out, platform::Clock& clock) {
  return std::make_unique<PlainOutput>(out, &clock);
}

}  // namespace maint
