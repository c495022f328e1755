/*
 * Supplies wall-clock time, monotonic time and poll-based waits, either from the kernel or from a
 * simulated clock that keeps two millisecond counters. Both kinds of wait look at the descriptors
 * before giving up on the deadline, so a ready descriptor wins even when the deadline has passed.
 * The simulated clock first takes in any waiting control lines, because they may move time past
 * that deadline. The environment decides which clock a program gets, with the kernel's as the
 * fallback.
 */
#include "platform/os/clock.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/os/civil_days.h"

// The machine's clock reads past 2038-01-19 03:14:07 only with a 64-bit time_t: on a
// 32-bit machine the build gives -D_TIME_BITS=64 (see the top CMakeLists.txt).
static_assert(sizeof(time_t) >= 8, "time_t must be 64 bits wide (-D_TIME_BITS=64)");

namespace platform {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Applies no time zone, so CivilFromMs gives the same fields back; microseconds below a whole
// millisecond are cut off.
int64_t MsFromCivil(const CivilTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
         ((t.hour * 60 + t.minute) * 60 + t.second) * int64_t{1000} + t.microsecond / 1000;
}

CivilTime CivilFromMs(int64_t ms) {
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  // Before 1970 the remainder is negative and must borrow a day: ms = -1 becomes day -1 with
  // 86399999 ms left, 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  CivilTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  const int64_t seconds = rest / 1000;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  t.microsecond = static_cast<int>(rest % 1000) * 1000;
  return t;
}

int64_t MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

// poll() that retries when a signal interrupts it; true when a descriptor is ready.
bool PollFds(std::span<pollfd> fds, int timeout_ms) {
  // After an interruption a positive timeout becomes one last look without blocking, while an
  // endless one (-1) goes on blocking.
  for (;;) {
    const int n = poll(fds.data(), fds.size(), timeout_ms);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
    // A signal (a hang-up) arrived; the caller's hang-up descriptor is now readable.
    if (timeout_ms > 0) timeout_ms = 0;
  }
}

// poll ignores negative descriptors, so they are skipped here too. Any revents bit counts, hang-up
// and error included, not just readable data.
bool AnyReady(std::span<const pollfd> fds) {
  for (const pollfd& p : fds) {
    if (p.fd >= 0 && p.revents != 0) return true;
  }
  return false;
}

class SystemClock : public Clock {
 public:
  CivilTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    CivilTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as :59
    t.microsecond = static_cast<int>(ts.tv_nsec / 1000);
    return t;
  }

  int64_t MonotonicMs() override { return MonotonicNowMs(); }

  bool Wait(std::span<pollfd> fds, int64_t deadline_ms) override {
    for (pollfd& p : fds) p.revents = 0;
    for (;;) {
      int timeout = -1;
      if (deadline_ms >= 0) {
        const int64_t left = deadline_ms - MonotonicNowMs();
        // The cap keeps the value within int. A wait longer than 1,000,000,000 ms (about 11.6
        // days) times out early and goes round again with what is left.
        timeout = left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1'000'000'000));
      }
      const int n = poll(fds.data(), fds.size(), timeout);
      if (n > 0) return true;
      // A failed poll ends the wait with the same answer as a passed deadline.
      if (n < 0 && errno != EINTR) return false;
      if (n == 0 && timeout == 0) return false;
      // Interrupted, or woken early by the kernel's rounding: go round with what is left.
      if (n == 0 && deadline_ms >= 0 && MonotonicNowMs() >= deadline_ms) return false;
    }
  }

  // Real time cannot jump, so a pause is a plain wait; a negative deadline therefore blocks until
  // a descriptor is ready.
  bool Pause(std::span<pollfd> fds, int64_t deadline_ms) override { return Wait(fds, deadline_ms); }
};

}  // namespace

int64_t TickSecondsToMs(int seconds) {
  if (seconds <= 0) return 0;
  // 18 ticks per "second"; the PC timer ticks 1193182 / 65536 times a second.
  const int64_t numerator = int64_t{seconds} * 18 * 65536 * 1000;
  // Adding half the divisor rounds to the nearest millisecond. One second gives 989; ten give
  // 9887, not 9890, because rounding happens once on the total.
  return (numerator + 1193182 / 2) / 1193182;
}

std::unique_ptr<Clock> MakeSystemClock() {
  return std::make_unique<SystemClock>();
}

FakeClock::FakeClock(CivilTime start, bool auto_advance)
    : wall_ms_(MsFromCivil(start)), auto_advance_(auto_advance) {}

CivilTime FakeClock::Now() {
  return CivilFromMs(wall_ms_);
}

int64_t FakeClock::MonotonicMs() {
  return mono_ms_;
}

void FakeClock::Set(CivilTime t) {
  wall_ms_ = MsFromCivil(t);
}

// Ignoring zero and negative steps keeps monotonic time from going back, even for a control line
// such as "+-5".
void FakeClock::AdvanceMs(int64_t ms) {
  if (ms <= 0) return;
  wall_ms_ += ms;
  mono_ms_ += ms;
}

void FakeClock::SetControlFd(int fd) {
  control_fd_ = fd;
  // Half a line left from the former descriptor must not join the first line of the new one.
  control_buffer_.clear();
}

// Reads until nothing is waiting, polling first so that read does not block. A line may arrive in
// pieces: after "+500\n+2" the clock moves 500 ms and "+2" stays buffered for its remainder.
void FakeClock::ReadControl() {
  while (control_fd_ >= 0) {
    pollfd p{control_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || p.revents == 0) return;
    char buf[256];
    const ssize_t n = read(control_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      // A closed descriptor would keep polling as ready, so Wait would spin if it went on watching
      // it.
      control_fd_ = -1;  // the controller went away: time stands still from here
      return;
    }
    control_buffer_.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = control_buffer_.find('\n')) != std::string::npos) {
      const std::string line = control_buffer_.substr(0, nl);
      control_buffer_.erase(0, nl + 1);
      if (line.size() > 1 && line[0] == '+') {
        char* end = nullptr;
        const long long ms = std::strtoll(line.c_str() + 1, &end, 10);
        // A line with no number after the plus sign is skipped.
        if (end != line.c_str() + 1) AdvanceMs(ms);
      }
    }
  }
}

bool FakeClock::Wait(std::span<pollfd> fds, int64_t deadline_ms) {
  for (;;) {
    ReadControl();
    for (pollfd& p : fds) p.revents = 0;
    if (PollFds(fds, 0) && AnyReady(fds)) return true;
    if (deadline_ms >= 0 && mono_ms_ >= deadline_ms) return false;
    // Without a deadline there is nowhere to jump to, so even an auto-advancing clock blocks
    // below.
    if (auto_advance_ && deadline_ms >= 0) {
      AdvanceMs(deadline_ms - mono_ms_);
      return false;
    }
    // Block until a descriptor is ready or the controller moves the clock.
    std::vector<pollfd> all(fds.begin(), fds.end());
    const bool watch_control = control_fd_ >= 0 && !auto_advance_;
    if (watch_control) all.push_back(pollfd{control_fd_, POLLIN, 0});
    // With an endless timeout, false can only mean that poll failed.
    if (!PollFds(all, -1)) return false;
    // Only the caller's entries are copied back. If the control descriptor alone woke the poll,
    // the loop goes round, reads the advance and tests the deadline again.
    for (size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
    if (AnyReady(fds)) return true;
  }
}

bool FakeClock::Pause(std::span<pollfd> fds, int64_t deadline_ms) {
  ReadControl();
  for (pollfd& p : fds) p.revents = 0;
  if (PollFds(fds, 0) && AnyReady(fds)) return true;
  // Jumps whether or not auto_advance_ is set; a past or negative deadline leaves both clocks
  // alone.
  if (deadline_ms > mono_ms_) AdvanceMs(deadline_ms - mono_ms_);
  return false;
}

std::unique_ptr<Clock> MakeClockFromEnvironment() {
  const char* start = std::getenv("VARNOK_TEST_CLOCK");
  if (start == nullptr || *start == '\0') return MakeSystemClock();
  CivilTime t;
  char tail = 0;
  // The extra %c catches trailing text: "2024-01-02 03:04:05x" converts seven items, not six, and
  // is refused.
  if (std::sscanf(start, "%d-%d-%d %d:%d:%d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                  &t.second, &tail) != 6 ||
      t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return MakeSystemClock();
  }
  auto clock = std::make_unique<FakeClock>(t, /*auto_advance=*/false);
  if (const char* fd_text = std::getenv("VARNOK_TEST_CLOCK_FD"); fd_text && *fd_text) {
    char* end = nullptr;
    const long fd = std::strtol(fd_text, &end, 10);
    if (*end == '\0' && fd >= 0) clock->SetControlFd(static_cast<int>(fd));
  }
  return clock;
}

}  // namespace platform
