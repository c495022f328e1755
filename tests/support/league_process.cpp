/*
 * Starts varnleague in a child process whose output goes to two anonymous memory files, then lets
 * a test wait for it, signal it and read what it wrote. Unlike a pipe, a memory file does not fill
 * up at a small fixed size, so nobody has to read while the program runs. RunLeague shows the
 * normal order: construct, wait, then read both outputs.
 */
#include "support/league_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/door_process.h"
#include "support/program_command.h"

namespace testing_support {

LeagueProcess::LeagueProcess(const LeagueOptions& options) {
  out_fd_ = memfd_create("varnleague-out", MFD_CLOEXEC);
  err_fd_ = memfd_create("varnleague-err", MFD_CLOEXEC);
  if (out_fd_ < 0 || err_fd_ < 0) throw std::runtime_error("memfd_create");
  const std::string program = options.program.empty()
                                  ? std::string(VARNOK_BUILD_DIR) + "/varnleague"
                                  : options.program.string();
  // These strings and pointer arrays are built before fork and must stay unchanged until execve,
  // since envp and argv only point into env and command.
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
    if (options.umask) umask(*options.umask);
    // The user changes before chdir, so the directory must be open to that user. Code 125 keeps a
    // failed switch apart from 127, a failed start.
    if (options.as && !BecomeUser(*options.as)) _exit(125);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execve(command.file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

LeagueProcess::~LeagueProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {out_fd_, err_fd_})
    if (fd >= 0) close(fd);
}

int LeagueProcess::Wait(int timeout_ms) {
  return ReapChild(pid_, timeout_ms);
}

void LeagueProcess::Kill(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

std::string LeagueProcess::StandardOutput() const {
  return ReadFromStart(out_fd_);
}

std::string LeagueProcess::StandardError() const {
  return ReadFromStart(err_fd_);
}

bool BecomeUser(const RunAs& as) {
  // setuid comes last because giving up root also takes away the right to set groups.
  return setgroups(as.groups.size(), as.groups.data()) == 0 && setgid(as.gid) == 0 &&
         setuid(as.uid) == 0;
}

LeagueResult RunLeague(const fs::path& directory, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, int timeout_ms) {
  return RunLeague({{}, directory, args, env, std::nullopt, std::nullopt}, timeout_ms);
}

LeagueResult RunLeague(const LeagueOptions& options, int timeout_ms) {
  LeagueProcess process(options);
  LeagueResult result;
  // After a timeout the output read below is only what was written so far.
  result.exit_code = process.Wait(timeout_ms);
  result.out = process.StandardOutput();
  result.err = process.StandardError();
  return result;
}

}  // namespace testing_support
