#pragma once
// One board's real FTN mailer for the league's end-to-end test: Debian's binkd with a
// configuration in the board's folder: the README's own (read from README.md, this
// machine's folders and loopback ports put in) or, for tests of the mailer itself, one
// of its own with its address and loopback port, session passwords for its links, a BSO
// outbound and a secure inbound. Its server runs
// for the test (started, and known to listen, by reading its console log); polls run
// `binkd -p -P <address> <config>`, which calls the node once and ends, and are waited
// for as processes. binkd is a program of the machine, started directly.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/league_process.h"

namespace e2e {

namespace fs = std::filesystem;

struct BinkdLink {
  std::string address;  // "21:1/100"
  int port = 0;
  std::string password;
};

class BinkdNode {
 public:
  // Writes <folder>/binkd.conf for `address` listening on `port`.
  BinkdNode(fs::path folder, std::string address, int port, fs::path outbound, fs::path inbound,
            std::vector<BinkdLink> links);
  // Writes <folder>/binkd.cfg: `configuration` as it is (the README's), and what only the
  // test needs: a port of its own to listen on, and the console lines that say it listens.
  BinkdNode(fs::path folder, const std::string& configuration, int port);
  ~BinkdNode();  // the server ends (SIGTERM, then SIGKILL)
  BinkdNode(const BinkdNode&) = delete;
  BinkdNode& operator=(const BinkdNode&) = delete;

  // binkd runs as this user from now on, with this umask (the test runs as root): its
  // own folder is given to that user.
  void RunAs(const testing_support::RunAs& as, mode_t umask);
  // The server, listening once this returns; false when it did not come up.
  bool StartServer(int timeout_ms = 20000);
  // One poll of `address`: binkd's exit code (-1 when it did not end in time); what it
  // wrote is added to log().
  int Poll(const std::string& address, int timeout_ms = 60000);
  // A poll started and left to run: its process, leader of a session of its own (binkd
  // calls from a child of it).
  pid_t StartPoll(const std::string& address);
  // The poll's whole session killed at once (SIGKILL: no handler of binkd runs) and
  // waited for: its busy flags stay as they were.
  void KillPoll(pid_t pid);
  const std::string& log() const { return log_; }
  const fs::path& config() const { return config_; }

 private:
  fs::path folder_;
  fs::path config_;
  std::string log_;
  pid_t server_ = -1;
  int server_output_ = -1;
  std::optional<testing_support::RunAs> as_;
  mode_t umask_ = 022;
};

// Free TCP ports on the loopback interface, as many as asked (each bound once to port 0).
std::vector<int> FreeLoopbackPorts(size_t count);

}  // namespace e2e
