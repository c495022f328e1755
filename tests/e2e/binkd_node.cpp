/*
 * Runs binkd as a child process on loopback: a constructor writes the configuration, then a server
 * or an outgoing poll is launched with it, and their output gathers in log_. Every launch passes
 * through StartBinkd, which gives the child a session of its own, so a signal to the negated pid
 * reaches its whole process group. The user and umask set by RunAs are read at launch, so they
 * affect only processes started afterwards. The destructor stops the server alone; a pid from
 * StartPoll has to be ended through KillPoll.
 */
#include "binkd_node.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "support/door_process.h"

namespace e2e {

namespace {

constexpr const char* kBinkd = "/usr/sbin/binkd";

// binkd with `args`, standard output and error into `output` (a pipe's end or a file),
// as `as` when given.
pid_t StartBinkd(const std::vector<std::string>& args, int output,
                 const std::optional<testing_support::RunAs>& as = std::nullopt,
                 mode_t mask = 022) {
  std::vector<std::string> words = args;
  // argv points into the strings of `words`, so `words` must not change from here on. Both are
  // built before the fork, leaving the child little to do but system calls.
  std::vector<char*> argv{const_cast<char*>("binkd")};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // its own session: a SIGTERM to it reaches its session children too
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(output, 1);
    dup2(output, 2);
    // Runs after the dup2 calls: descriptors 0 to 2 stay, and everything else inherited from the
    // test process is closed, null_in included.
    close_range(3, ~0U, 0);
    umask(mask);
    // `output` was opened before the change of user, so the new user needs no right to open that
    // file itself.
    if (as && !testing_support::BecomeUser(*as)) _exit(125);
    execv(kBinkd, argv.data());
    _exit(127);
  }
  return pid;
}

}  // namespace

// Binds to port 0, so the kernel picks each port and getsockname reads it back. All sockets stay
// open until the last port is chosen; closing each at once could let the same number come up
// twice.
std::vector<int> FreeLoopbackPorts(size_t count) {
  std::vector<int> sockets, ports;
  for (size_t i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no free port");
    sockets.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  for (const int fd : sockets) close(fd);
  return ports;
}

// config_ is built from the member folder_, as the parameter has been moved from; folder_ must
// therefore be declared before config_ in the class.
BinkdNode::BinkdNode(fs::path folder, std::string address, int port, fs::path outbound,
                     fs::path inbound, std::vector<BinkdLink> links)
    : folder_(std::move(folder)), config_(folder_ / "binkd.conf") {
  fs::create_directories(folder_ / "tmp");
  fs::create_directories(folder_ / "insecure");
  std::ofstream conf(config_);
  conf << "domain fidonet " << outbound.string() << " 21\n"
       << "address " << address << "@fidonet\n"
       << "sysname \"Varnok test board " << address << "\"\n"
       << "sysop \"Test Sysop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
       << "iport " << port << "\n"
       << "log " << (folder_ / "binkd.log").string() << "\nloglevel 4\nconlog 3\n"
       << "inbound " << inbound.string() << "\n"
       << "inbound-nonsecure " << (folder_ / "insecure").string() << "\n"
       << "temp-inbound " << (folder_ / "tmp").string() << "\n"
       << "send-if-pwd\n";
  for (const BinkdLink& link : links)
    conf << "node " << link.address << "@fidonet 127.0.0.1:" << link.port << " " << link.password
         << "\n";
}

// The given text must end with a line break, or "iport" would join its last line. Only folder_
// itself is created here, not "tmp" or "insecure".
BinkdNode::BinkdNode(fs::path folder, const std::string& configuration, int port)
    : folder_(std::move(folder)), config_(folder_ / "binkd.cfg") {
  fs::create_directories(folder_);
  std::ofstream(config_) << configuration << "iport " << port << "\nconlog 3\n";
}

BinkdNode::~BinkdNode() {
  if (server_ > 0) {
    kill(-server_, SIGTERM);
    if (testing_support::ReapChild(server_, 5000) < 0 && server_ > 0) {
      kill(-server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
  }
  if (server_output_ >= 0) close(server_output_);
}

bool BinkdNode::StartServer(int timeout_ms) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  server_ = StartBinkd({"-s", config_.string()}, fds[1], as_, umask_);
  // With the parent's write end closed, read returns 0 once the server has ended, instead of
  // waiting out the timeout.
  close(fds[1]);
  server_output_ = fds[0];
  // Its console log says when it listens; the wait blocks on the pipe.
  const int64_t deadline = testing_support::MonotonicNowMs() + timeout_ms;
  while (log_.find("servmgr listen on") == std::string::npos) {
    // The time left is worked out anew on each pass, so output arriving in pieces cannot stretch
    // the limit: with 5000 ms given and 1200 gone, poll waits at most 3800.
    const int64_t left = deadline - testing_support::MonotonicNowMs();
    if (left <= 0) return false;
    pollfd p{server_output_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(server_output_, buf, sizeof buf);
    if (n <= 0) return false;  // it ended
    log_.append(buf, static_cast<size_t>(n));
  }
  // What it says later is not read: the console log of a few sessions is far below what
  // the pipe holds.
  return true;
}

int BinkdNode::Poll(const std::string& address, int timeout_ms) {
  const fs::path output = folder_ / "poll.out";
  const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  pid_t pid = StartBinkd({"-p", "-P", address, config_.string()}, fd, as_, umask_);
  close(fd);
  const int code = testing_support::ReapChild(pid, timeout_ms);
  if (pid > 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::ifstream in(output);
  // poll.out is truncated by the next poll, while log_ keeps the text of all of them.
  log_ += std::string(std::istreambuf_iterator<char>(in), {});
  return code;
}

// chown fails on a missing folder, so "tmp" and "insecure" must exist before this call, or it
// throws.
void BinkdNode::RunAs(const testing_support::RunAs& as, mode_t umask) {
  as_ = as;
  umask_ = umask;
  for (const fs::path& folder : {folder_, folder_ / "tmp", folder_ / "insecure"})
    if (chown(folder.c_str(), as.uid, as.gid) != 0) throw std::runtime_error("chown");
}

pid_t BinkdNode::StartPoll(const std::string& address) {
  const int fd =
      open((folder_ / "poll.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const pid_t pid = StartBinkd({"-p", "-P", address, config_.string()}, fd, as_, umask_);
  close(fd);
  return pid;
}

void BinkdNode::KillPoll(pid_t pid) {
  // Guards the negation below: StartPoll's -1 would become pid 1, and 0 would signal the test's
  // own process group.
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::ifstream in(folder_ / "poll.out");
  log_ += std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace e2e
