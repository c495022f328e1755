/*
 * Runs one program to its end and returns its exit code and output. Prepare builds the command and
 * environment before fork; the child then takes either three pipes or a pseudo-terminal as its
 * standard streams, while the parent writes the input and collects output through poll. One
 * deadline covers both the reading and the wait for the exit.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "support/door_process.h"
#include "support/program_command.h"

namespace testing_support {

namespace {

// Everything the child needs, made before fork: it only calls what is safe there.
struct Exec {
  ChildEnvironment env;
  ProgramCommand command;
  // Both arrays point into env and command above, so Prepare fills an Exec in place and it must
  // stay unchanged until execve.
  std::vector<char*> envp, argv;
};

void Prepare(const ProgramRun& run, Exec& exec) {
  std::map<std::string, std::string> env = run.env;
  // Only run.env is looked at, so a TERM inherited from the test is replaced by xterm as well.
  if (run.on_terminal && !env.count("TERM")) env["TERM"] = "xterm";
  exec.env = EnvironmentWith(env);
  exec.envp = exec.env.Envp();
  exec.command = CommandFor(run.program, run.program.filename().string(), run.args);
  exec.argv = exec.command.Argv();
}

void WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("cannot write the program's input");
    done += static_cast<size_t>(n);
  }
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  Exec exec;
  Prepare(run, exec);
  // The input is written at once, before the output is read: it must fit a pipe.
  if (run.input.size() > 4096) throw std::runtime_error("the program's input is too long");
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int master = -1, slave = -1;
  if (run.on_terminal) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    fcntl(master, F_SETFD, FD_CLOEXEC);
  } else if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
             pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const std::string directory = run.directory.string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // A session of its own: a program that finds a terminal uses its own only.
    setsid();
    if (slave >= 0) {
      // Only a session leader without a controlling terminal can take one, which is why setsid has
      // to come first.
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
    } else {
      dup2(in[0], 0), dup2(out[1], 1), dup2(err[1], 2);
    }
    close_range(3, ~0U, 0);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    execve(exec.command.file.c_str(), exec.argv.data(), exec.envp.data());
    _exit(127);
  }
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  // On a terminal the second reader stays -1, which poll passes over, so `err` stays empty.
  int readers[2] = {master, -1};
  if (slave >= 0) {
    // While the parent held its own slave open, the master would never report that the last user
    // of the terminal had gone.
    close(slave);
    WriteAll(master, run.input);
  } else {
    // The parent's copies of the write ends must go too, or reading out and err would never reach
    // the end.
    close(in[0]), close(out[1]), close(err[1]);
    WriteAll(in[1], run.input);
    // Closing the write end is what gives the program its end of input.
    close(in[1]);
    readers[0] = out[0];
    readers[1] = err[0];
  }

  ProgramResult result;
  std::string* sinks[2] = {&result.out, &result.err};
  const int64_t deadline = MonotonicNowMs() + run.timeout_ms;
  bool ended = false;
  // Until every output is at its end, or the program has ended and nothing more waits.
  while ((readers[0] >= 0 || readers[1] >= 0) && MonotonicNowMs() < deadline) {
    pollfd fds[3] = {{readers[0], POLLIN, 0}, {readers[1], POLLIN, 0}, {pidfd, POLLIN, 0}};
    const int wait_ms = ended ? 0 : static_cast<int>(deadline - MonotonicNowMs());
    const int ready = poll(fds, 3, std::max(0, wait_ms));
    if (ready == 0 && ended) break;
    if (fds[2].revents != 0) ended = true;
    for (int i = 0; i < 2; ++i) {
      if (readers[i] < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      // One read takes at most 4096 bytes; poll reports the descriptor again while more is
      // waiting.
      const ssize_t n = read(readers[i], buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(readers[i]);  // the end (a terminal without a program says EIO)
        readers[i] = -1;
      }
    }
  }
  for (int fd : readers)
    if (fd >= 0) close(fd);
  // The exit gets only the time the reading left over: with 20000 ms in all and output that ended
  // after 15000, about 5000 remain.
  result.exit_code =
      ReapChild(pid, static_cast<int>(std::max<int64_t>(0, deadline - MonotonicNowMs())));
  // A pid still positive here is taken as a program that outlived the deadline: it is killed and
  // reaped, and the result is -1.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    result.exit_code = -1;
  }
  if (pidfd >= 0) close(pidfd);
  return result;
}

}  // namespace testing_support
