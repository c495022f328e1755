// The connection to the BBS's port on 127.0.0.1: the port word, a port that answers, one
// that refuses and one that never answers within the wait.
#include "platform/line/loopback_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A listener on a free port of 127.0.0.1 with room for `backlog` connections; its port.
int Listen(int backlog, int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(listen(fd, backlog), 0);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  port = ntohs(address.sin_port);
  return fd;
}

TEST(LoopbackPort, ThePortWordIsDigitsForOneTo65535) {
  EXPECT_EQ(platform::ParsePortNumber("1"), 1);
  EXPECT_EQ(platform::ParsePortNumber("8888"), 8888);
  EXPECT_EQ(platform::ParsePortNumber("65535"), 65535);
  for (const char* bad : {"", "0", "65536", "99999999999", "-1", "+80", "80x", " 80", "8.5"})
    EXPECT_EQ(platform::ParsePortNumber(bad), std::nullopt) << bad;
}

TEST(LoopbackPort, AListeningPortGivesABlockingConnection) {
  int port = 0;
  const int listener = Listen(1, port);
  auto clock = platform::MakeSystemClock();
  std::string problem;
  const int fd = platform::ConnectLoopbackPort(port, *clock, 2000, problem);
  ASSERT_GE(fd, 0) << problem;
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);  // not for the sysop's shell
  const int bbs = accept(listener, nullptr, nullptr);
  ASSERT_GE(bbs, 0);
  ASSERT_EQ(write(bbs, "key", 3), 3);
  char buf[4] = {};
  EXPECT_EQ(read(fd, buf, sizeof buf), 3);
  for (const int f : {fd, bbs, listener}) close(f);
}

TEST(LoopbackPort, AClosedPortRefuses) {
  int port = 0;
  close(Listen(1, port));
  auto clock = platform::MakeSystemClock();
  std::string problem;
  EXPECT_EQ(platform::ConnectLoopbackPort(port, *clock, 2000, problem), -1);
  EXPECT_EQ(problem, "connection refused");
}

// A listener whose queue is full takes no more connections: the handshake never ends,
// and the wait gives up at its deadline.
TEST(LoopbackPort, APortThatNeverAnswersEndsAtTheWait) {
  int port = 0;
  const int listener = Listen(0, port);
  std::vector<int> queued;
  auto clock = platform::MakeSystemClock();
  std::string problem;
  for (int i = 0; i < 2; ++i) {
    queued.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(queued.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  const int64_t start = clock->MonotonicMs();
  EXPECT_EQ(platform::ConnectLoopbackPort(port, *clock, 300, problem), -1);
  EXPECT_GE(clock->MonotonicMs() - start, 300);
  EXPECT_EQ(problem, "no answer within 1 s");
  for (const int f : queued) close(f);
  close(listener);
}

}  // namespace

// The socket tables' entries, as the kernel writes them: the listener's user is the one
// of the entry whose addresses are the connection's, seen from the listener's side.
TEST(LoopbackPort, TheSocketTableEntryOfTheConnectionNamesItsUser) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
      "timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000      "
      "  0 4242 1 0000000000000000 100 0 0 10 0\n"
      "   1: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000 54321      "
      "  0 4243 1 0000000000000000 20 4 30 10 -1\n"
      "   2: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0      "
      "  0 4244 1 0000000000000000 20 4 30 10 -1\n";
  EXPECT_EQ(platform::SocketTableUid(table, "0100007F:1F90", "0100007F:C350"), 54321u);
  EXPECT_EQ(platform::SocketTableUid(table, "0100007f:1f90", "0100007f:c350"), 54321u);
  EXPECT_EQ(platform::SocketTableUid(table, "0100007F:C350", "0100007F:1F90"), 0u);
  // The listening entry alone, or an entry of another connection, is not the peer.
  EXPECT_EQ(platform::SocketTableUid(table, "0100007F:1F90", "0100007F:C351"), std::nullopt);
  EXPECT_EQ(platform::SocketTableUid("", "0100007F:1F90", "0100007F:C350"), std::nullopt);
  EXPECT_EQ(platform::SocketTableUid("   1: 0100007F:1F90 0100007F:C350 01 0:0 0:0 0 x 0\n",
                                     "0100007F:1F90", "0100007F:C350"),
            std::nullopt);
}

// The door's own listener, on IPv4 and on an IPv6 socket that takes IPv4 connections
// too: found in the kernel's tables as this process's user.
TEST(LoopbackPort, TheTablesNameTheListenersUserForIpv4AndDualStack) {
  for (const bool dual_stack : {false, true}) {
    int listener = -1;
    int port = 0;
    if (dual_stack) {
      listener = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int off = 0;
      setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_addr = in6addr_any;
      socklen_t length = sizeof address;
      if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(listener);
        continue;  // no IPv6 on this machine
      }
      ASSERT_EQ(listen(listener, 1), 0);
      ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
      port = ntohs(address.sin6_port);
    } else {
      listener = Listen(1, port);
    }
    auto clock = platform::MakeSystemClock();
    std::string problem;
    const int fd = platform::ConnectLoopbackPort(port, *clock, 2000, problem);
    ASSERT_GE(fd, 0) << problem;
    EXPECT_EQ(platform::LoopbackPeerUid(fd), geteuid()) << (dual_stack ? "dual stack" : "IPv4");
    close(fd);
    close(listener);
  }
}
