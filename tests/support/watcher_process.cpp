/*
 * Starts a program on a new pseudo-terminal and plays the person sitting at it. The constructor
 * forks and keeps the master side; reads inherited from TerminalReader hand their bytes to Take,
 * which feeds the emulator and types its replies back. WaitForExit reads until the output ends and
 * then collects the exit status.
 */
#include "support/watcher_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "support/door_process.h"
#include "support/program_command.h"

namespace testing_support {

WatcherProcess::WatcherProcess(const WatcherOptions& options) {
  terminal.SetCharset(CallerTerminal::Charset::kUtf8);  // varnwatch draws in UTF-8
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // Keeps the master out of other programs the test may exec, which would otherwise hold this
  // terminal open after CloseTerminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);

  // Environment and arguments are built before the fork, leaving the child little more than system
  // calls to make before execve.
  ChildEnvironment env = EnvironmentWith(
      {{"TERM", "xterm-256color"}, {"SHELL", "/bin/sh"}, {"LANG", "C.UTF-8"}}, {"LC_ALL"});
  std::vector<char*> envp = env.Envp();
  ProgramCommand command = CommandFor(options.program, "varnwatch", options.args);
  std::vector<char*> argv = command.Argv();
  const std::string directory = options.directory.string();
  const uid_t uid = options.uid;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // A session of its own with the pseudo-terminal as its controlling terminal, as a
    // sysop's terminal window gives it.
    setsid();
    // Works only for a session leader without a controlling terminal, hence after setsid.
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // Also drops the child's copies of master and slave; holding the master itself, it would see
    // no hang-up when the test closes its side.
    close_range(3, ~0U, 0);
    // Groups and gid change before the uid, since after setuid the process may no longer change
    // them. The uid number serves as the gid too.
    if (uid != static_cast<uid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) {
      _exit(126);
    }
    if (chdir(directory.c_str()) != 0) _exit(125);
    execve(command.file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // With the parent's copy closed, the master reports the end once the child's side has closed its
  // last descriptor.
  close(slave);
  fd_ = master;
}

WatcherProcess::~WatcherProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
}

void WatcherProcess::Take(const std::string& bytes) {
  output += bytes;
  terminal.Feed(bytes);
  const std::string replies = terminal.TakeReplies();
  if (!replies.empty()) Type(replies);
}

void WatcherProcess::Type(const std::string& keys) {
  size_t sent = 0;
  while (sent < keys.size()) {
    const ssize_t n = write(fd_, keys.data() + sent, keys.size() - sent);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void WatcherProcess::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(fd_, TIOCSWINSZ, &size);
}

void WatcherProcess::CloseTerminal() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Lets WaitForExit skip reading a closed descriptor and go straight to reaping.
  ended_ = true;
}

void WatcherProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int WatcherProcess::WaitForExit(int timeout_ms) {
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  while (!ended_ && MonotonicNowMs() < deadline) {
    // Reading goes on during the wait, as a program blocked on a full terminal could not exit. One
    // deadline covers both stages: if output ends after 400 of 10000 ms, about 9600 remain for
    // reaping.
    PumpOnce(static_cast<int>(deadline - MonotonicNowMs()));
  }
  // The terminal has gone quiet; the process follows at once.
  return ReapChild(pid_, static_cast<int>(std::max<int64_t>(0, deadline - MonotonicNowMs())));
}

}  // namespace testing_support
