// Watching a node end to end: a real varn10 plays a caller on a socket pair while a real
// varnwatch, on a pseudo-terminal of its own, attaches to the node's watch socket; the
// test reads both screens through independent terminal emulators.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "door_run.h"
#include "platform/watch/watch_protocol.h"
#include "support/watcher_process.h"

namespace {

namespace fs = std::filesystem;
namespace watch = platform::watch;
using e2e::DoorRun;
using e2e::GameDir;
using testing_support::CallerTerminal;
using testing_support::WatcherOptions;
using testing_support::WatcherProcess;

constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF9 = "\x1b[20~";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kUp = "\x1bOA";
constexpr const char* kDetach = "\x1d";

// A DOOR.SYS of node 1 whose BBS leaves the local display on (line 7).
std::string DoorSysWithDisplay() {
  std::string text = e2e::DoorSysText();
  size_t at = 0;
  for (int line = 1; line < 7; ++line) at = text.find('\n', at) + 1;
  text[at] = 'Y';
  return text;
}

// A game directory of node 1, the door started on it with every roll a 1 (four turns,
// then the game is over) and its local screen kept in screen.bin.
struct WatchedNode {
  WatchedNode() {
    dir.Write("VARN.CFG", e2e::ConfigText("0,3,VARN.BUL"));
    dir.Write("DOOR.SYS", DoorSysWithDisplay());
    dir.Write("VARN.USR", "\"12-22-2026\",\"Test Caller\",0\r\n");
  }
  std::unique_ptr<DoorRun> Start() {
    return std::make_unique<DoorRun>(
        dir.path(), "VARN.CFG FD",
        std::map<std::string, std::string>{{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                                           {"VARNOK_TEST_ROLLS", "1"},
                                           {"VARNOK_SCREEN_DUMP", "screen.bin"},
                                           {"TERM", "dumb"}});
  }
  WatcherOptions Watcher(std::vector<std::string> args) const {
    WatcherOptions options;
    options.program = fs::path(VARNOK_BUILD_DIR) / "varnwatch";
    options.directory = dir.path();
    options.args = std::move(args);
    return options;
  }
  fs::path Socket() const { return dir.path() / ".varnwatch" / "node1.sock"; }
  GameDir dir;
};

bool AtBoardPrompt(const CallerTerminal& t) {
  return t.CursorRow() == 22 && t.CursorCol() == 41 && t.Row(22).find("Play") != std::string::npos;
}

void PlayToBoard(DoorRun& run) {
  ASSERT_TRUE(run.WaitFor([](const CallerTerminal& t) {
    return t.Row(7).find("Varnok v1.0") != std::string::npos &&
           t.Row(23).find("ENTER") != std::string::npos;
  })) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view the instructions")) << run.terminal.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitFor(AtBoardPrompt)) << run.terminal.Screen();
}

// Four 1s fill the apexes, the fifth ends the game; then no top list, no other game.
void FinishGame(DoorRun& run) {
  for (const char* pyramid : {"a", "b", "c", "d"}) {
    ASSERT_TRUE(run.WaitFor(AtBoardPrompt)) << run.terminal.Screen();
    run.Type(pyramid);
    const int apex_col =
        std::map<char, int>{{'a', 11}, {'b', 30}, {'c', 50}, {'d', 70}}[pyramid[0]];
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) { return t.Cell(9, apex_col).ch == '+'; }))
        << run.terminal.Screen();
  }
  ASSERT_TRUE(run.WaitForText("Thats all folks!")) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("view high scores")) << run.terminal.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("play another game")) << run.terminal.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("Press <ENTER> to continue:")) << run.terminal.Screen();
  run.Type("\r");
  EXPECT_EQ(run.WaitForExit(), 0);
}

// The first cell where the watcher's terminal differs from the door's local screen (its
// .BIN dump), or "" when every cell matches in character, colours and blink.
// On a terminal of 24 rows, `status_row` is the node's row its last row shows.
std::string DifferenceFromDump(const CallerTerminal& t, const std::string& dump,
                               int status_row = 0) {
  if (dump.size() != 4000) return "no screen dump yet";
  const int rows = status_row == 0 ? 25 : 24;
  for (int row = 1; row <= rows; ++row) {
    const int from = row == 24 && status_row != 0 ? status_row : row;
    for (int col = 1; col <= 80; ++col) {
      const size_t at = static_cast<size_t>(((from - 1) * 80 + col - 1) * 2);
      const uint8_t ch = dump[at] == '\0' ? ' ' : static_cast<uint8_t>(dump[at]);
      const uint8_t attr = static_cast<uint8_t>(dump[at + 1]);
      const auto cell = t.Cell(row, col);
      if (cell.ch != ch || cell.fg != (attr & 0x0f) || cell.bg != ((attr >> 4) & 7) ||
          cell.blink != ((attr & 0x80) != 0)) {
        return "row " + std::to_string(row) + " col " + std::to_string(col) + ": door " +
               std::to_string(ch) + "/" + std::to_string(attr) + ", watcher " +
               std::to_string(cell.ch) + " fg " + std::to_string(cell.fg) + " bg " +
               std::to_string(cell.bg) + (cell.blink ? " blink" : "");
      }
    }
  }
  return "";
}

bool ShowsTheDoorsScreen(WatcherProcess& watcher, const GameDir& dir) {
  return watcher.WaitFor([&](const CallerTerminal& t) {
    return DifferenceFromDump(t, dir.Read("screen.bin")).empty();
  });
}

int MinutesLeft(const CallerTerminal& t) {
  return std::atoi(t.Text(25, 70, 4).c_str());
}

// A watcher speaking the protocol itself, for what varnwatch never does (stall).
class RawWatcher {
 public:
  explicit RawWatcher(const fs::path& socket_path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawWatcher() { close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void Send(const std::string& frame) {
    ASSERT_EQ(send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(frame.size()));
  }
  // The next frame, or nullopt at the end of the connection or after `timeout_ms`.
  std::optional<watch::Frame> Next(int timeout_ms = 5000) {
    for (;;) {
      if (auto frame = reader_.Next()) return frame;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
      char buf[8192];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return std::nullopt;
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  std::optional<watch::Hello> Hello() {
    const auto frame = Next();
    if (!frame || frame->type != watch::Type::kHello) return std::nullopt;
    return watch::DecodeHello(frame->payload);
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  watch::FrameReader reader_{watch::kMaxDoorPayload};
};

TEST(WatchEndToEnd, TheSysopWatchesANodeAndUsesItsKeys) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);

  {
    WatcherProcess list(node.Watcher({}));
    EXPECT_EQ(list.WaitForExit(), 0);
    EXPECT_NE(list.output.find("Test Caller"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Playing a game"), std::string::npos) << list.output;
  }

  WatcherProcess watcher(node.Watcher({"1"}));
  EXPECT_TRUE(ShowsTheDoorsScreen(watcher, node.dir))
      << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin")) << "\n"
      << watcher.terminal.Screen();
  EXPECT_NE(watcher.terminal.Row(24).find("Test Caller"), std::string::npos);

  // F10: the chat the caller sees, the sysop's text reaching the caller, ESC ending it.
  watcher.Type(kF10);
  ASSERT_TRUE(run->WaitForText("Sysop CHAT active at 15:00")) << run->terminal.Screen();
  watcher.Type("hello caller\r");
  ASSERT_TRUE(run->WaitForText("hello caller")) << run->terminal.Screen();
  EXPECT_TRUE(watcher.WaitForText("hello caller")) << watcher.terminal.Screen();
  watcher.Type("\x1b");
  ASSERT_TRUE(run->WaitForText("Sysop CHAT ended at 15:00")) << run->terminal.Screen();
  run->Type("\r");
  ASSERT_TRUE(run->WaitFor(AtBoardPrompt)) << run->terminal.Screen();

  // Up: five minutes more on the status rows.
  ASSERT_TRUE(ShowsTheDoorsScreen(watcher, node.dir));
  const int before = MinutesLeft(watcher.terminal);
  watcher.Type(kUp);
  EXPECT_TRUE(watcher.WaitFor([&](const CallerTerminal& t) {
    return MinutesLeft(t) == before + 5;
  })) << watcher.terminal.Row(25);
  EXPECT_TRUE(ShowsTheDoorsScreen(watcher, node.dir))
      << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin")) << "\n"
      << watcher.terminal.Screen() << watcher.output.substr(watcher.output.size() - 300);

  // Detached, the door plays on and ends as always; its socket goes with it.
  watcher.Type(kDetach);
  EXPECT_EQ(watcher.WaitForExit(), 0);
  EXPECT_NE(watcher.output.find("Detached from node 1; the door runs on."), std::string::npos);
  FinishGame(*run);
  EXPECT_FALSE(fs::exists(node.Socket()));
}

// The caller's rows of a terminal, as text.
std::string CallerRows(const CallerTerminal& t) {
  std::string rows;
  for (int row = 1; row <= 23; ++row) rows += t.Row(row) + "\n";
  return rows;
}

// F9 hides the local screen from the door's own terminal only: the watcher goes on seeing
// the board, and a chat after it gives the caller the board back.
TEST(WatchEndToEnd, TheDisplaySwitchedOffAndOnThenAChatLeaveTheBoardOnBothScreens) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  WatcherProcess watcher(node.Watcher({"1"}));
  ASSERT_TRUE(ShowsTheDoorsScreen(watcher, node.dir)) << watcher.terminal.Screen();
  const std::string watched = CallerRows(watcher.terminal);
  const std::string called = CallerRows(run->terminal);
  ASSERT_NE(watched.find("Number To Play"), std::string::npos) << watched;

  watcher.Type(kF9);
  watcher.Type(kF9);
  watcher.Type(kF10);
  ASSERT_TRUE(run->WaitForText("Sysop CHAT active at 15:00")) << run->terminal.Screen();
  ASSERT_TRUE(watcher.WaitForText("Sysop CHAT active at 15:00")) << watcher.terminal.Screen();
  watcher.Type("\x1b");
  ASSERT_TRUE(run->WaitForText("Sysop CHAT ended at 15:00")) << run->terminal.Screen();
  ASSERT_TRUE(watcher.WaitForText("Sysop CHAT ended at 15:00")) << watcher.terminal.Screen();
  run->Type("\r");
  ASSERT_TRUE(run->WaitFor(AtBoardPrompt)) << run->terminal.Screen();
  EXPECT_TRUE(run->WaitFor([&](const CallerTerminal& t) { return CallerRows(t) == called; }))
      << run->terminal.Screen();
  EXPECT_TRUE(watcher.WaitFor([&](const CallerTerminal& t) { return CallerRows(t) == watched; }))
      << watcher.terminal.Screen();
  EXPECT_TRUE(ShowsTheDoorsScreen(watcher, node.dir));
  watcher.Type(kDetach);
  EXPECT_EQ(watcher.WaitForExit(), 0);
  FinishGame(*run);
}

TEST(WatchEndToEnd, ATerminalTooSmallIsToldSoUntilItIsLarger) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  WatcherOptions options = node.Watcher({"1"});
  options.rows = 23;  // one row fewer than the caller's rows and a status row
  WatcherProcess watcher(options);
  EXPECT_TRUE(watcher.WaitForText("This terminal is 80 x 23; the node's screen needs 80 x 24"))
      << watcher.terminal.Screen();
  watcher.Resize(25, 80);  // made larger: the screen comes
  EXPECT_TRUE(ShowsTheDoorsScreen(watcher, node.dir)) << watcher.terminal.Screen();
  watcher.Type(kDetach);
  EXPECT_EQ(watcher.WaitForExit(), 0);
  run->HangUp();
  EXPECT_EQ(run->WaitForExit(), 0);
}

// The usual default terminal, 80 x 24: the caller's rows 1..23 whole and the node's
// first status row below them; F2 shows the second one instead, and back.
TEST(WatchEndToEnd, An80By24TerminalShowsTheCallersRowsAndAStatusRowAtATime) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  WatcherOptions options = node.Watcher({"1"});
  options.rows = 24;
  WatcherProcess watcher(options);
  const auto shows = [&](int status_row) {
    return watcher.WaitFor([&](const CallerTerminal& t) {
      return DifferenceFromDump(t, node.dir.Read("screen.bin"), status_row).empty();
    });
  };
  EXPECT_TRUE(shows(24)) << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin"), 24)
                         << "\n"
                         << watcher.terminal.Screen();
  EXPECT_NE(watcher.terminal.Row(24).find("Test Caller"), std::string::npos);
  constexpr const char* kF2 = "\x1bOQ";
  watcher.Type(kF2);
  EXPECT_TRUE(shows(25)) << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin"), 25)
                         << "\n"
                         << watcher.terminal.Screen();
  EXPECT_NE(watcher.terminal.Row(24).find("HOME=Help"), std::string::npos);
  // The keys still go to the node: Up, five minutes more on the row shown.
  const int before = std::atoi(watcher.terminal.Text(24, 70, 4).c_str());
  watcher.Type(kUp);
  EXPECT_TRUE(watcher.WaitFor([&](const CallerTerminal& t) {
    return std::atoi(t.Text(24, 70, 4).c_str()) == before + 5;
  })) << watcher.terminal.Row(24);
  watcher.Type(kF2);
  EXPECT_TRUE(shows(24)) << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin"), 24);
  watcher.Type(kDetach);
  EXPECT_EQ(watcher.WaitForExit(), 0);
  run->HangUp();
  EXPECT_EQ(run->WaitForExit(), 0);
}

// A watcher ended by a signal, or by its terminal closing, leaves the door as it was.
TEST(WatchEndToEnd, AWatcherEndedBySignalLeavesTheDoorAlone) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  for (const int sig : {SIGTERM, SIGHUP}) {
    WatcherProcess watcher(node.Watcher({"1"}));
    ASSERT_TRUE(ShowsTheDoorsScreen(watcher, node.dir));
    watcher.Signal(sig);
    EXPECT_EQ(watcher.WaitForExit(), 0) << sig;
  }
  FinishGame(*run);
}

// The socket is the door's user's alone; a sysop who opens it to others has varnwatch
// itself refuse it (a socket others may write could be anyone's), and the door refuses
// every user but its own and root anyway; nothing reaches the caller.
TEST(WatchEndToEnd, AnotherUsersWatcherIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a watcher as another user";
  constexpr uid_t kNobody = 65534;
  WatchedNode node;
  chmod(node.dir.path().c_str(), 0755);
  auto run = node.Start();
  PlayToBoard(*run);
  const size_t seen = run->transcript.size();

  {
    WatcherOptions options = node.Watcher({"1"});
    options.uid = kNobody;
    WatcherProcess watcher(options);
    const int code = watcher.WaitForExit(5000);
    if (code == 125 || code == 127) GTEST_SKIP() << "the build is out of another user's reach";
    EXPECT_EQ(code, 1);
    EXPECT_NE(watcher.output.find("Permission denied"), std::string::npos) << watcher.output;
    EXPECT_NE(watcher.output.find("it is the door of root (uid 0): watch it as root"),
              std::string::npos)
        << watcher.output;
  }

  chmod((node.dir.path() / ".varnwatch").c_str(), 0755);
  chmod(node.Socket().c_str(), 0666);
  WatcherOptions options = node.Watcher({"1"});
  options.uid = kNobody;
  WatcherProcess watcher(options);
  EXPECT_EQ(watcher.WaitForExit(5000), 1);
  EXPECT_NE(watcher.output.find(".varnwatch/node1.sock can be written by other users (mode 0666)"),
            std::string::npos)
      << watcher.output;

  ASSERT_TRUE(run->Drain());
  EXPECT_EQ(run->transcript.size(), seen);
  run->HangUp();
  EXPECT_EQ(run->WaitForExit(), 0);
}

TEST(WatchEndToEnd, AKilledDoorsSocketIsReplacedAndALiveOneKept) {
  WatchedNode node;
  {
    auto killed = node.Start();
    PlayToBoard(*killed);
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Reap(), 128 + SIGKILL);
  }
  ASSERT_TRUE(fs::exists(node.Socket()));
  EXPECT_FALSE(RawWatcher(node.Socket()).connected());  // nobody listens

  auto next = node.Start();
  PlayToBoard(*next);
  {
    RawWatcher w(node.Socket());
    ASSERT_TRUE(w.connected());
    const auto hello = w.Hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->pid, static_cast<uint32_t>(next->pid()));
    EXPECT_EQ(hello->caller, "Test Caller");
  }

  // A second door of the same node runs without a socket; the first keeps its own.
  auto second = node.Start();
  PlayToBoard(*second);
  {
    RawWatcher w(node.Socket());
    const auto hello = w.Hello();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->pid, static_cast<uint32_t>(next->pid()));
  }
  second->HangUp();
  EXPECT_EQ(second->WaitForExit(), 0);
  EXPECT_TRUE(fs::exists(node.Socket()));

  // SIGTERM, as a BBS hangs a door up: the socket is removed on the way out.
  next->Signal(SIGTERM);
  EXPECT_EQ(next->WaitForExit(), 0);
  EXPECT_FALSE(fs::exists(node.Socket()));
}

// A watcher that reads nothing holds nobody up: the caller's echo comes as always, and
// the door drops the watcher with a word on why.
TEST(WatchEndToEnd, AStalledWatcherDoesNotDelayTheCallersEcho) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  RawWatcher stalled(node.Socket());
  ASSERT_TRUE(stalled.connected());
  stalled.Send(watch::EncodeAttach());

  for (int i = 0; i < 20; ++i) {
    const size_t echoes = std::count(run->transcript.begin(), run->transcript.end(), 'x');
    run->Type("x");
    ASSERT_TRUE(run->WaitFor([&](const CallerTerminal&) {
      return static_cast<size_t>(std::count(run->transcript.begin(), run->transcript.end(), 'x')) >
             echoes;
    })) << "key "
        << i;
  }

  pollfd p{stalled.fd(), POLLRDHUP, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1) << "the stalled watcher was never dropped";
  std::optional<watch::Frame> last;
  while (auto frame = stalled.Next(0)) last = frame;
  ASSERT_TRUE(last);
  ASSERT_EQ(last->type, watch::Type::kBye);
  EXPECT_NE(watch::DecodeText(last->payload)->find("had not read"), std::string::npos);

  run->Type("x");
  EXPECT_TRUE(run->WaitFor(AtBoardPrompt));
  run->HangUp();
  EXPECT_EQ(run->WaitForExit(), 0);
}

// F5 from a watcher: the shell runs in the watcher's terminal while the caller waits; a
// caller who hangs up meanwhile ends the door at once.
TEST(WatchEndToEnd, TheShellRunsInTheWatchersTerminal) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  WatcherProcess watcher(node.Watcher({"1"}));
  ASSERT_TRUE(ShowsTheDoorsScreen(watcher, node.dir));

  watcher.Type(kF5);
  ASSERT_TRUE(run->WaitForText("Sysop has exited to DOS ...")) << run->terminal.Screen();
  ASSERT_TRUE(watcher.WaitForText("type exit to return")) << watcher.terminal.Screen();
  watcher.Type("echo shell-$((6*7))\r");
  EXPECT_TRUE(watcher.WaitForText("shell-42")) << watcher.terminal.Screen();
  watcher.Type("exit\r");
  ASSERT_TRUE(run->WaitForText("I'm back. Thanks for waiting!")) << run->terminal.Screen();
  run->Type("\r");
  ASSERT_TRUE(run->WaitFor(AtBoardPrompt)) << run->terminal.Screen();
  EXPECT_TRUE(ShowsTheDoorsScreen(watcher, node.dir))
      << DifferenceFromDump(watcher.terminal, node.dir.Read("screen.bin"));

  watcher.Type(kF5);
  ASSERT_TRUE(watcher.WaitForText("type exit to return")) << watcher.terminal.Screen();
  const std::string drop_file = node.dir.Read("DOOR.SYS");
  run->HangUp();
  EXPECT_EQ(run->WaitForExit(), 0);
  EXPECT_FALSE(fs::exists(node.Socket()));
  EXPECT_NE(node.dir.Read("DOOR.SYS"), drop_file);  // written back, in CR LF lines
  watcher.Type("exit\r");
  // The door's end, as after any other end of the door: exit status 0.
  EXPECT_EQ(watcher.WaitForExit(), 0);
  EXPECT_NE(watcher.output.find("ended while you were in the shell"), std::string::npos)
      << watcher.output;
}

// A door killed while the sysop is in the shell never said goodbye: status 1, and the
// message says the door went away rather than that it ended.
TEST(WatchEndToEnd, ADoorKilledWhileTheSysopIsInTheShell) {
  WatchedNode node;
  auto run = node.Start();
  PlayToBoard(*run);
  WatcherProcess watcher(node.Watcher({"1"}));
  ASSERT_TRUE(ShowsTheDoorsScreen(watcher, node.dir));
  watcher.Type(kF5);
  ASSERT_TRUE(watcher.WaitForText("type exit to return")) << watcher.terminal.Screen();
  run->Signal(SIGKILL);
  EXPECT_EQ(run->Reap(), 128 + SIGKILL);
  watcher.Type("exit\r");
  EXPECT_EQ(watcher.WaitForExit(), 1);
  EXPECT_NE(watcher.output.find("the door went away while you were in the shell"),
            std::string::npos)
      << watcher.output;
}

}  // namespace
