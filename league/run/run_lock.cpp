/*
 * Waits for the run lock and turns a failure to get it into a Failure.
 */
#include "league/run/run_lock.h"

#include "common/basic_error.h"
#include "league/files/failure.h"

namespace league {

std::unique_ptr<platform::FileLock> TakeRunLock(platform::Clock& clock) {
  platform::LockWait wait;
  wait.clock = &clock;
  // The deadline is a point on the monotonic clock, 60000 ms ahead.
  wait.deadline_ms = clock.MonotonicMs() + 60000;
  try {
    return std::make_unique<platform::FileLock>("VARNLEAG", wait);
  } catch (const common::BasicError& e) {
    throw Failure(std::string("another varnleague keeps running here: ") + e.what());
  }
}

}  // namespace league
