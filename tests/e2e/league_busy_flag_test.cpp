// A real binkd killed during a session leaves its busy flag (binkd's kill-old-bsy is off
// by default): varnleague send respects the flag while binkd lives, and takes it over
// once binkd's process is gone. The session is held by a hub that speaks just enough
// binkp (its system and address) for binkd to flag the node busy, then says nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binkd_node.h"
#include "common/text.h"
#include "league/packet/keys.h"
#include "league_test_files.h"
#include "support/door_process.h"
#include "support/league_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::WriteFile;
using testing_support::RunLeague;

const std::map<std::string, std::string> kClock = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}};

// A binkp command frame: two bytes of length with the command bit, the command, its text.
std::string Frame(uint8_t command, const std::string& text) {
  const size_t size = text.size() + 1;
  std::string frame;
  frame += static_cast<char>(0x80 | (size >> 8));
  frame += static_cast<char>(size & 0xff);
  frame += static_cast<char>(command);
  return frame + text;
}

// A listening socket on a free loopback port.
int Listen(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 1) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  port = ntohs(address.sin_port);
  return fd;
}

// Blocks until `name` has been written and closed in `folder` (an inotify watch made
// before), or the deadline passes.
bool WaitForFile(int watch_fd, const std::string& name, int timeout_ms) {
  const int64_t deadline = testing_support::MonotonicNowMs() + timeout_ms;
  for (;;) {
    const int64_t left = deadline - testing_support::MonotonicNowMs();
    pollfd p{watch_fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    alignas(inotify_event) char buf[4096];
    const ssize_t n = read(watch_fd, buf, sizeof buf);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
      if (event->len > 0 && name == event->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

TEST(LeagueEndToEnd, ABusyFlagOfAKilledBinkdIsTakenOver) {
  ASSERT_TRUE(fs::exists("/usr/sbin/binkd")) << "binkd is missing: tools/install-deps.sh";
  testing_support::TempDir dir("varnok-league-bsy");
  const fs::path door = dir.path() / "door", outbound = dir.path() / "outb",
                 inbound = dir.path() / "inb";
  for (const fs::path& p : {door, outbound, inbound}) fs::create_directories(p);
  WriteFile(door / "VARNLEAG.CFG",
            "League Pyramid League\nAddress 21:1/101\nBoard Night Owl\n"
            "Hub 21:1/100\nOutbound " +
                outbound.string() + "\nInbound " + inbound.string() + "\n");
  std::array<uint8_t, 32> seed{};
  seed.fill(2);
  WriteFile(door / "VARNLEAG.KEY", league::SecretKeyFileText(league::KeyPairFromSeed(seed), "b"));
  fs::permissions(door / "VARNLEAG.KEY", fs::perms::owner_read | fs::perms::owner_write);
  WriteFile(door / "VARN.SCR", "\"12-22-2026\"\r\n\"Test Caller\"\r\n100\r\n");

  int port = 0;
  const int listener = Listen(port);
  ASSERT_GE(listener, 0);
  e2e::BinkdNode mailer(dir.path() / "binkd", "21:1/101", e2e::FreeLoopbackPorts(1)[0], outbound,
                        inbound, {{"21:1/100", port, "pw"}});
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(watch, outbound.c_str(), IN_CLOSE_WRITE), 0);
  // The session's process, binkd's child, is this test's to reap once its parent is gone
  // (where the kernel is asked: qemu-user, which runs the cross builds' tests, refuses).
  const bool reaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  const pid_t poll_pid = mailer.StartPoll("21:1/100");
  ASSERT_GT(poll_pid, 0);
  pollfd p{listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 20000), 1) << "binkd did not call";
  const int session = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(session, 0);
  const std::string hello = Frame(0, "SYS Varnok test hub") + Frame(1, "21:1/100@fidonet");
  ASSERT_EQ(write(session, hello.data(), hello.size()), static_cast<ssize_t>(hello.size()));
  ASSERT_TRUE(WaitForFile(watch, "00010064.bsy", 20000)) << "binkd flagged no session";
  const fs::path flag = outbound / "00010064.bsy";
  const std::string binkd_pid = common::Trim(ReadFile(flag).substr(0, ReadFile(flag).find('\n')));
  ASSERT_FALSE(binkd_pid.empty());

  // binkd in its session: its flag is respected.
  const auto busy = RunLeague(door, {"-v", "send"}, kClock);
  EXPECT_EQ(busy.exit_code, 1) << busy.out << busy.err;
  EXPECT_NE(busy.err.find("busy (" + flag.string() + ", process " + binkd_pid), std::string::npos)
      << busy.err;
  EXPECT_FALSE(fs::exists(outbound / "00010064.flo"));

  // binkd killed: nothing of it runs, its flag stays.
  const pid_t session_pid = static_cast<pid_t>(std::stol(binkd_pid));
  const int session_ended = static_cast<int>(syscall(SYS_pidfd_open, session_pid, 0));
  ASSERT_GE(session_ended, 0) << "no process " << session_pid;
  mailer.KillPoll(poll_pid);
  pollfd ended{session_ended, POLLIN, 0};
  ASSERT_EQ(poll(&ended, 1, 20000), 1) << "binkd's session " << session_pid << " lives on";
  close(session_ended);
  if (reaper) {
    if (session_pid != poll_pid) waitpid(session_pid, nullptr, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  ASSERT_TRUE(fs::exists(flag));
  const auto taken = RunLeague(door, {"-v", "send"}, kClock);
  ASSERT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_NE(taken.out.find("standings of 2026-12 (1 players"), std::string::npos) << taken.out;
  EXPECT_NE(ReadFile(outbound / "00010064.flo").find(".vls"), std::string::npos);
  EXPECT_FALSE(fs::exists(flag));  // binkd's taken over, and ours let go
  close(session);
  close(listener);
  close(watch);
}

}  // namespace
