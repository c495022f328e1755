// varn10 as ENiGMA½ runs its socket doors (`io: socket`): the BBS listens on a TCP port of
// 127.0.0.1, writes handle -1 into DOOR32.SYS and names the port on the command line
// (PORT={srvPort}); the door connects and plays the caller over that connection, plain
// bytes both ways, until the BBS closes it.
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Port Caller";

struct PortNode {
  TempDir dir{"varnok-port"};
  std::unique_ptr<DoorProcess> door;

  void Start(const std::string& port_word, bool refuses = false) {
    dir.Write("VARN.CFG", "drop/node1/door32.sys\nTest BBS\nSys\nOp\n0,9,VARN.BUL\n");
    dir.Write("drop/node1/door32.sys", std::string("2\n-1\n38400\nENiGMA 0.5\n7\n") + kCaller +
                                           "\n" + kCaller + "\n100\n60\n1\n1\n");
    dir.Write("VARN.USR", std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n");
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    options.args = {"VARN.CFG", port_word};
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "xterm"}};
    options.line = LineKind::kBbsPort;
    options.port_refuses = refuses;
    options.capture_stderr = true;
    door = std::make_unique<DoorProcess>(options);
  }
};

TEST(BbsPort, AWholeGameOverTheConnectionToTheBbsPort) {
  PortNode node;
  node.Start("PORT={srvPort}");
  ASSERT_GE(node.door->caller_fd(), 0) << "the door did not connect";
  ScriptedCaller caller;
  while (!caller.done()) ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  EXPECT_EQ(node.door->WaitForExit(), 0);
  const auto entries = common::ParseScoreFile(node.dir.Read("VARN.SCR"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, kCaller);
  EXPECT_EQ(entries[0].score, ScriptedCaller::kScore);
  EXPECT_NE(node.door->transcript.find("Thank you for using"), std::string::npos);
  // No telnet on this connection: the door sent no negotiation, nothing doubled.
  EXPECT_EQ(node.door->transcript.find('\xff'), std::string::npos);
  EXPECT_EQ(node.door->StandardError(), "");
}

TEST(BbsPort, TheBbsClosingTheConnectionEndsTheSession) {
  PortNode node;
  node.Start("port={srvPort}");  // the words count in any case
  ScriptedCaller caller;
  while (caller.step() <= ScriptedCaller::kFirstTurn)
    ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(5000), 0);
  // The game cut off counts as played today.
  EXPECT_NE(node.dir.Read("VARN.USR").find(std::string("\"") + kCaller + "\",1"),
            std::string::npos);
}

// A port that does not answer, or no port number at all: the error trap (52), with the
// port or the word named on standard error.
TEST(BbsPort, APortThatDoesNotAnswerIsError52) {
  PortNode node;
  node.Start("PORT={srvPort}", /*refuses=*/true);
  EXPECT_EQ(node.door->WaitForExit(), 1);
  EXPECT_EQ(node.dir.Read("LINTEL.ERR").substr(0, 33), "Lintel: ERROR #  52  in Line 1020");
  const std::string report = node.door->StandardError();
  EXPECT_EQ(report.rfind("error 52 (Bad File Number): 127.0.0.1 port ", 0), 0u) << report;
  EXPECT_NE(report.find(": connection refused\n"), std::string::npos) << report;
}

TEST(BbsPort, ABadPortNumberIsError52) {
  for (const std::string word : {"PORT=", "PORT=abc", "PORT=0", "PORT=65536", "PORT=-5"}) {
    SCOPED_TRACE(word);
    PortNode node;
    node.Start(word);
    EXPECT_EQ(node.door->WaitForExit(), 1);
    EXPECT_EQ(node.dir.Read("LINTEL.ERR").substr(0, 33), "Lintel: ERROR #  52  in Line 1020");
    std::string upper = word;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(node.door->StandardError(),
              "error 52 (Bad File Number): " + upper + ": not a port number\n");
  }
}

// Another local user who listens on a port of 127.0.0.1 first, in a process of its own
// (forked, no program run): it takes one connection and counts what it is sent until the
// connection closes.
class ForeignListener {
 public:
  explicit ForeignListener(uid_t uid) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(pipe_fds[0]);
      Serve(uid, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    report_ = pipe_fds[0];
    const std::string line = ReadLine();
    if (!line.empty()) port_ = std::stoi(line);
  }
  ~ForeignListener() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (report_ >= 0) close(report_);
  }
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  int port() const { return port_; }  // 0 when the listener could not start
  // The bytes the connection carried to the listener, once it has closed; -1 when no
  // connection came or it did not close within a few seconds.
  long BytesReceived() {
    const std::string line = ReadLine();
    return line.empty() ? -1 : std::stol(line);
  }

 private:
  [[noreturn]] static void Serve(uid_t uid, int report) {
    auto say = [report](const std::string& text) {
      const std::string line = text + "\n";
      if (write(report, line.data(), line.size()) < 0) _exit(1);
    };
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(3);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      _exit(4);
    say(std::to_string(ntohs(address.sin_port)));
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) _exit(5);
    const int connection = accept(listener, nullptr, nullptr);
    long received = 0;
    for (;;) {
      pollfd c{connection, POLLIN, 0};
      if (poll(&c, 1, 10000) <= 0) _exit(6);
      char buf[4096];
      const ssize_t n = read(connection, buf, sizeof buf);
      if (n <= 0) break;
      received += n;
    }
    say(std::to_string(received));
    _exit(0);
  }

  std::string ReadLine() {
    std::string line;
    while (report_ >= 0) {
      pollfd p{report_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return "";
      char ch = 0;
      if (read(report_, &ch, 1) != 1) return "";
      if (ch == '\n') return line;
      line += ch;
    }
    return line;
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int port_ = 0;
};

// Another user took the port before the BBS: the door sends that listener nothing and
// ends in the error trap (52), naming the listener's user.
TEST(BbsPort, AListenerOfAnotherUserIsSentNothingAndIsError52) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  constexpr uid_t kOther = 54321;  // a user nobody has
  ForeignListener listener(kOther);
  ASSERT_NE(listener.port(), 0) << "the other user's listener did not start";
  PortNode node;
  node.Start("PORT=" + std::to_string(listener.port()), /*refuses=*/true);
  EXPECT_EQ(node.door->WaitForExit(), 1);
  EXPECT_EQ(listener.BytesReceived(), 0);
  EXPECT_EQ(node.dir.Read("LINTEL.ERR").substr(0, 33), "Lintel: ERROR #  52  in Line 1020");
  EXPECT_EQ(node.door->StandardError(),
            "error 52 (Bad File Number): 127.0.0.1 port " + std::to_string(listener.port()) +
                ": listened on by uid 54321, not by the door's user (root (uid 0)) or root; "
                "nothing was sent\n");
}

}  // namespace
