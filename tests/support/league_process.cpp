#include "support/league_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/program_command.h"

namespace testing_support {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string ReadAll(int fd) {
  std::string out;
  if (fd < 0) return out;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

}  // namespace

int WaitForProcess(pid_t& pid, int pidfd, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (pid > 0) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const int64_t left = deadline - NowMs();
    if (left <= 0) return -1;
    pollfd p{pidfd, POLLIN, 0};
    if (pidfd < 0) {
      // No pidfd on this kernel: waitpid blocks, the deadline is not kept.
      if (waitpid(pid, &status, 0) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      return -1;
    }
    poll(&p, 1, static_cast<int>(left));
  }
  return -1;
}

LeagueProcess::LeagueProcess(const LeagueOptions& options) {
  out_fd_ = memfd_create("varnleague-out", MFD_CLOEXEC);
  err_fd_ = memfd_create("varnleague-err", MFD_CLOEXEC);
  if (out_fd_ < 0 || err_fd_ < 0) throw std::runtime_error("memfd_create");
  const std::string program = options.program.empty()
                                  ? std::string(VARNOK_BUILD_DIR) + "/varnleague"
                                  : options.program.string();
  ChildEnvironment env = EnvironmentWith(options.env);
  std::vector<char*> envp = env.Envp();
  ProgramCommand command = CommandFor(program, "varnleague", options.args);
  std::vector<char*> argv = command.Argv();
  const std::string directory = options.directory.string();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_fd_, 1);
    dup2(err_fd_, 2);
    close_range(3, ~0U, 0);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execve(command.file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

LeagueProcess::~LeagueProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {pidfd_, out_fd_, err_fd_})
    if (fd >= 0) close(fd);
}

int LeagueProcess::Wait(int timeout_ms) {
  return WaitForProcess(pid_, pidfd_, timeout_ms);
}

void LeagueProcess::Kill(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

std::string LeagueProcess::StandardOutput() const {
  return ReadAll(out_fd_);
}

std::string LeagueProcess::StandardError() const {
  return ReadAll(err_fd_);
}

LeagueResult RunLeague(const fs::path& directory, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, int timeout_ms) {
  LeagueProcess process({{}, directory, args, env});
  LeagueResult result;
  result.exit_code = process.Wait(timeout_ms);
  result.out = process.StandardOutput();
  result.err = process.StandardError();
  return result;
}

}  // namespace testing_support
