// The data files' advisory lock. A lock held elsewhere is waited for by a helper thread
// blocked in flock(), which signals a pipe when it has the lock; the caller's thread
// meanwhile blocks in the clock's wait on that pipe, the descriptors it was given and the
// deadline. A wait given up leaves the helper to close the lock file (and so let go of
// the lock) whenever its flock() returns.
#include "platform/files/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "common/basic_error.h"
#include "platform/files/files.h"

namespace platform {

namespace {

using common::BasicError;

[[noreturn]] void Throw(int error, const fs::path& path, const std::string& what) {
  throw BasicError(error, what + " " + path.string());
}

// The lock file, opened without following a link and without blocking on a FIFO.
int OpenLockFile(const fs::path& path) {
  int fd;
  do {
    fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
              0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int saved = errno;
    if (saved == ELOOP || saved == EISDIR)
      Throw(common::error::kPathFileAccess, path, "lock file is a link or a directory:");
    Throw(ErrorNumberFromErrno(saved), path,
          std::string("cannot open lock file (") + std::strerror(saved) + "):");
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Throw(common::error::kPathFileAccess, path, "lock file is not a plain file:");
  }
  return fd;
}

int LockBlocking(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// What the waiting thread and its helper share.
struct Waiter {
  std::mutex mutex;
  int fd = -1;
  int wake_read = -1, wake_write = -1;
  bool done = false;       // the helper's flock() returned
  int error = 0;           // its errno, 0 when it has the lock
  bool abandoned = false;  // the wait was given up: the helper cleans up

  ~Waiter() {
    for (int d : {wake_read, wake_write})
      if (d >= 0) close(d);
  }
};

void RunHelper(const std::shared_ptr<Waiter>& waiter) {
  const int error = LockBlocking(waiter->fd);
  std::lock_guard<std::mutex> hold(waiter->mutex);
  waiter->done = true;
  waiter->error = error;
  if (waiter->abandoned) {
    close(waiter->fd);  // lets go of a lock nobody waits for any more
    return;
  }
  const char byte = 'L';
  [[maybe_unused]] const ssize_t n = write(waiter->wake_write, &byte, 1);
}

}  // namespace

FileLock::FileLock(const fs::path& data_file, const LockWait& wait) {
  const fs::path lock_path = data_file.string() + ".lock";
  const int fd = OpenLockFile(lock_path);
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return;
  }
  if (errno != EWOULDBLOCK && errno != EINTR) {
    const int saved = errno;
    close(fd);
    Throw(ErrorNumberFromErrno(saved), lock_path, "cannot lock");
  }
  if (wait.clock == nullptr) {
    if (const int error = LockBlocking(fd); error != 0) {
      close(fd);
      Throw(ErrorNumberFromErrno(error), lock_path, "cannot lock");
    }
    fd_ = fd;
    return;
  }

  auto waiter = std::make_shared<Waiter>();
  waiter->fd = fd;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int saved = errno;
    close(fd);
    Throw(ErrorNumberFromErrno(saved), lock_path, "cannot wait for lock");
  }
  waiter->wake_read = wake[0];
  waiter->wake_write = wake[1];
  try {
    std::thread(RunHelper, waiter).detach();
  } catch (const std::system_error&) {
    // No thread to be had: wait as a plain blocking wait does.
    if (const int error = LockBlocking(fd); error != 0) {
      close(fd);
      Throw(ErrorNumberFromErrno(error), lock_path, "cannot lock");
    }
    fd_ = fd;
    return;
  }

  // Gives the wait up; true when the helper had the lock by then after all.
  const auto give_up = [&]() {
    std::lock_guard<std::mutex> hold(waiter->mutex);
    if (!waiter->done) {
      waiter->abandoned = true;  // the helper closes the lock file when it returns
      return false;
    }
    if (waiter->error == 0) return true;
    close(fd);  // the helper's flock() failed: nothing to keep
    return false;
  };
  std::vector<pollfd> watch = wait.watch;
  for (;;) {
    std::vector<pollfd> fds = watch;
    fds.push_back({waiter->wake_read, POLLIN, 0});
    const bool ready = wait.clock->Wait(fds, wait.deadline_ms);
    if (ready && (fds.back().revents & POLLIN) != 0) break;  // the helper has the lock
    bool stopped = false;
    if (ready) {
      // A watched descriptor that does not end the wait is not asked about again (it may
      // stay ready, and the wait must not spin on it).
      std::vector<pollfd> still;
      for (size_t i = 0; i < watch.size(); ++i) {
        if (fds[i].revents == 0) {
          still.push_back(watch[i]);
        } else if (wait.stop && wait.stop()) {
          stopped = true;
        }
      }
      watch = std::move(still);
      if (!stopped) continue;
    }
    if (give_up()) break;  // it got the lock just now after all: keep it
    if (stopped) throw LockWaitStopped{};
    Throw(common::error::kPermissionDenied, lock_path, "lock held elsewhere for too long:");
  }
  std::lock_guard<std::mutex> hold(waiter->mutex);
  if (waiter->error != 0) {
    close(fd);
    Throw(ErrorNumberFromErrno(waiter->error), lock_path, "cannot lock");
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) {
    flock(fd_, LOCK_UN);
    close(fd_);
  }
}

}  // namespace platform
