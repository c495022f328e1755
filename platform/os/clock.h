#pragma once
// The clock: local wall-clock time, a monotonic clock for elapsed time, and the one
// wait primitive of the project. Every wait blocks (poll) on the descriptors it is
// given and a deadline together; nothing spins.
#include <poll.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/date_time.h"

namespace platform {

using common::CivilTime;

// Milliseconds that WaitSeconds-style waits take for n "seconds": 18 ticks of the PC
// timer (18.2065 Hz) each, about 0.989 s.
int64_t TickSecondsToMs(int seconds);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CivilTime Now() = 0;        // local wall-clock time
  virtual int64_t MonotonicMs() = 0;  // elapsed time; never goes back

  // Waits until one of `fds` is ready (revents filled, returns true) or the monotonic
  // deadline passes (returns false). deadline_ms < 0 waits without a deadline.
  virtual bool Wait(std::span<pollfd> fds, int64_t deadline_ms) = 0;

  // A timed pause that a ready descriptor in `fds` (a local key) may cut short; returns
  // true when cut short. A fake clock jumps straight to the deadline.
  virtual bool Pause(std::span<pollfd> fds, int64_t deadline_ms) = 0;
};

// The machine's clock.
std::unique_ptr<Clock> MakeSystemClock();

// A clock for tests: starts at a given moment and moves only when told to, or, for
// Wait and Pause with nothing ready, jumps to the deadline (auto_advance). With
// auto_advance off, Wait blocks on the descriptors (and the control descriptor, when
// set) until something is ready; deadlines then pass only when time is advanced.
class FakeClock : public Clock {
 public:
  explicit FakeClock(CivilTime start, bool auto_advance = true);
  CivilTime Now() override;
  int64_t MonotonicMs() override;
  bool Wait(std::span<pollfd> fds, int64_t deadline_ms) override;
  bool Pause(std::span<pollfd> fds, int64_t deadline_ms) override;

  void Set(CivilTime t);       // sets the wall clock; monotonic time is kept
  void AdvanceMs(int64_t ms);  // moves both clocks forward
  // A descriptor from which lines "+<ms>\n" advance the clock (end-to-end tests). They
  // are taken only when the program waits or pauses: time passes while it is idle, so
  // an advance sent as a prompt appears counts against that prompt's wait even when the
  // program had not yet started waiting when it was sent.
  void SetControlFd(int fd);

 private:
  void ReadControl();
  int64_t wall_ms_;  // milliseconds since the start moment's midnight-based epoch
  int64_t mono_ms_ = 0;
  bool auto_advance_;
  int control_fd_ = -1;
  std::string control_buffer_;
};

// The clock the programs use: the system clock, unless VARNOK_TEST_CLOCK holds a start
// moment "YYYY-MM-DD HH:MM:SS" (then a FakeClock without auto-advance whose pauses jump,
// advanced through the descriptor VARNOK_TEST_CLOCK_FD when set). A test hook only.
std::unique_ptr<Clock> MakeClockFromEnvironment();

}  // namespace platform
