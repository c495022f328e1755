#pragma once
// The real varnleague started as a sysop's cron job starts it: in a door's directory,
// with its command word, extra environment (the test clock), standard input /dev/null,
// its standard output and error kept for the test. Waiting for it blocks on the process
// itself (a pidfd) with a deadline; the destructor kills one still running.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

// Another user to run as (the test runs as root): its user, group and other groups.
struct RunAs {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};

struct LeagueOptions {
  fs::path program;  // empty: the build's varnleague
  fs::path directory;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  std::optional<RunAs> as;  // none: the test's own user
  std::optional<mode_t> umask;
};

class LeagueProcess {
 public:
  explicit LeagueProcess(const LeagueOptions& options);  // throws std::runtime_error
  ~LeagueProcess();
  LeagueProcess(const LeagueProcess&) = delete;
  LeagueProcess& operator=(const LeagueProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code, 128 + signal when killed, -1 when it did not end in time.
  int Wait(int timeout_ms = 30000);
  void Kill(int signal_number);
  std::string StandardOutput() const;
  std::string StandardError() const;

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
};

struct LeagueResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs varnleague to its end.
LeagueResult RunLeague(const fs::path& directory, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {}, int timeout_ms = 30000);
LeagueResult RunLeague(const LeagueOptions& options, int timeout_ms = 30000);

// In a child process: becomes that user (its groups first); false when it cannot.
bool BecomeUser(const RunAs& as);

}  // namespace testing_support
