#pragma once
// Real users for the league's tests of shared folders (the tests run as root): ids no
// account of the machine has, a child process run as one of them, files given to one.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/league_process.h"

namespace e2e {

namespace fs = std::filesystem;

// `count` ids from `first` on that no user (or no group) of the machine has.
std::vector<uint32_t> UnusedUserIds(uint32_t first, size_t count);
std::vector<uint32_t> UnusedGroupIds(uint32_t first, size_t count);

// Runs `work` in a child process as `as` and waits for it: true when it ran to its end.
inline bool AsUser(const testing_support::RunAs& as, const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (!testing_support::BecomeUser(as)) _exit(125);
    try {
      work();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file (or folder, not followed when a link) given to `uid`:`gid` with `mode`.
inline void Give(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) {
  if (lchown(path.c_str(), uid, gid) != 0 || chmod(path.c_str(), mode) != 0)
    throw std::runtime_error("cannot give " + path.string());
}

}  // namespace e2e
