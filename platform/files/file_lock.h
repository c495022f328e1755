#pragma once
// The advisory lock for the read-modify-write of a shared data file (flock), held on a
// companion file "<NAME>.lock" beside it: the data file itself is replaced by renames, so
// it cannot carry the lock. The door and varnkill take the same lock.
//
// The lock file is opened read-only (flock needs no write access, so a lock file another
// user created, such as a cron job run as root, still serves every node), created when
// missing, and never through a symbolic link: a lock path that is a link, a directory or
// anything but a plain file is a clear error (75).
//
// A wait for a lock held elsewhere blocks without spinning. It can be given a deadline
// (then it fails with error 70, as a file locked by another program does) and
// descriptors that end it early (a hang-up), so that the door never hangs on a lock.
#include <poll.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/clock.h"

namespace platform {

// What may end a wait for the lock before it is free.
struct LockWait {
  Clock* clock = nullptr;    // waits through this clock; null: a plain blocking wait
  int64_t deadline_ms = -1;  // on clock's monotonic time; < 0: none
  // Descriptors whose readiness may end the wait; `stop` is asked then, and true gives
  // the wait up (LockWaitStopped is thrown).
  std::vector<pollfd> watch;
  std::function<bool()> stop;
};

// Thrown when LockWait::stop gave the wait up (no lock is held then).
struct LockWaitStopped {};

class FileLock {
 public:
  // Throws common::BasicError: 75 for a lock path that is not a plain file, 70 when the
  // deadline passed, the errno's number otherwise.
  explicit FileLock(const std::filesystem::path& data_file, const LockWait& wait = {});
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace platform
