#include "platform/os/system.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/basic_error.h"
#include "platform/os/signals.h"

namespace platform {

int OsMajorVersion() {
  utsname name{};
  int major = 0;
  if (uname(&name) == 0) major = std::atoi(name.release);
  // The door's version test is about DOS 3; every Linux the door runs on qualifies.
  return major < 3 ? 3 : major;
}

std::string GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

int RunInteractiveShell() {
  // The shell belongs on the sysop's terminal, never on the caller's line.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return -1;
  std::string shell = GetEnv("SHELL");
  if (shell.empty()) shell = "/bin/sh";

  // Like system(): the door ignores the keyboard's signals while the shell runs.
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  // Hang-ups wait until the child has the default dispositions, so none is lost to the
  // door's handler in the child between fork and exec.
  sigset_t hangups, old_mask;
  sigemptyset(&hangups);
  sigaddset(&hangups, SIGHUP);
  sigaddset(&hangups, SIGTERM);
  sigprocmask(SIG_BLOCK, &hangups, &old_mask);
  const pid_t child = fork();
  if (child == 0) {
    dup2(tty, STDIN_FILENO);
    dup2(tty, STDOUT_FILENO);
    dup2(tty, STDERR_FILENO);
    // Nothing else goes into the sysop's shell: not the caller's connection, and none of
    // what a BBS leaks into its doors (log files, message bases, listening sockets).
    close_range(3, ~0U, 0);
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    for (const int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM})
      sigaction(sig, &deflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execl(shell.c_str(), shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  close(tty);
  int result = -1;
  if (child > 0) {
    int status = 0;
    pid_t done;
    bool forwarded = false;
    for (;;) {
      // The caller hung up while the sysop was in the shell: the shell is hung up too,
      // so the door can write the caller's record back before the BBS kills it.
      if (HangupReceived() && !forwarded) {
        kill(child, SIGHUP);
        forwarded = true;
      }
      done = waitpid(child, &status, 0);
      if (done >= 0 || errno != EINTR) break;
    }
    if (done == child) {
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) result = -1;
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  return result;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

void ChangeDirectory(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    throw common::BasicError(common::error::kPathNotFound, "cannot change to " + dir);
  }
}

}  // namespace platform
