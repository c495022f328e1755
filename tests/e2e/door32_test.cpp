// varn10 started the way today's BBSes start native doors: a DOOR32.SYS names the
// caller's connection, which the BBS leaves open in the door as an inherited descriptor
// (a TCP socket, as Synchronet does, or a Unix-domain socket, as Maximus NG does), with
// standard input and output the BBS's own. Some hosts pass the caller's raw telnet
// stream on; others hand over plain bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::OddSocket;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Door Caller";

// DOOR32.SYS with LF lines: comm type, handle, baud, BBS, record, name, alias, level,
// minutes, emulation, node.
std::string Door32Sys(const std::string& handle, const std::string& comm_type = "2") {
  const std::string emulation = "ANSI";
  return comm_type + "\n" + handle + "\n38400\nTest BBS 1.0\n7\n" + kCaller + "\n" + kCaller +
         "\n100\n60\n" + emulation + "\n3\n";
}

struct Door32Node {
  TempDir dir{"varnok-door32"};
  std::unique_ptr<DoorProcess> door;

  void Start(DoorOptions options, const std::string& drop_file = "door32.sys",
             const std::string& handle = std::to_string(testing_support::kInheritedFd),
             const std::string& comm_type = "2") {
    dir.Write("VARN.CFG", drop_file + "\nTest BBS\nSys\nOp\n0,9,VARN.BUL\n");
    dir.Write(drop_file, Door32Sys(handle, comm_type));
    dir.Write("VARN.USR", std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n");
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    if (options.args.empty()) options.args = {"VARN.CFG"};
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "xterm"}};
    door = std::make_unique<DoorProcess>(options);
  }
  long Score() const {
    const auto entries = common::ParseScoreFile(dir.Read("VARN.SCR"));
    return entries.size() == 1 && entries[0].name == kCaller ? entries[0].score : -1;
  }
};

// Negotiation as a telnet client sends it at the start: WILL NAWS, WILL TTYPE, DO ECHO,
// DO SGA, and the terminal type asked for.
const std::string kNegotiation =
    std::string("\xff\xfb\x1f\xff\xfb\x18\xff\xfd\x01\xff\xfd\x03", 12) +
    std::string("\xff\xfa\x18\x00", 4) + "ANSI" + "\xff\xf0";
// A window resized in the middle of the game.
const std::string kResize = std::string("\xff\xfa\x1f\x00\x84\x00\x2c\xff\xf0", 9);

struct GameCase {
  const char* name;
  LineKind line;
  bool telnet_stream;  // the host passes the caller's telnet on
  bool bbs_terminal;   // standard I/O on the BBS's node terminal (Maximus NG)
};

class Door32Game : public ::testing::TestWithParam<GameCase> {};

TEST_P(Door32Game, AWholeGameOnTheInheritedConnection) {
  const GameCase& c = GetParam();
  Door32Node node;
  DoorOptions options;
  options.line = c.line;
  options.telnet_caller = c.telnet_stream;
  options.bbs_terminal = c.bbs_terminal;
  options.capture_stderr = !c.bbs_terminal;
  if (!c.telnet_stream) options.args = {"VARN.CFG", "NOTELNET"};
  node.Start(options, c.telnet_stream ? "door32.sys" : "DOOR32.SYS");
  DoorProcess& door = *node.door;
  if (c.telnet_stream) door.SendRaw(kNegotiation);

  ScriptedCaller caller;
  while (!caller.done()) {
    ASSERT_TRUE(caller.WaitReady(door)) << caller.why();
    if (c.telnet_stream && caller.step() == ScriptedCaller::kFirstTurn + 9) door.SendRaw(kResize);
    door.Type(caller.TakeKey());
  }
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(node.Score(), ScriptedCaller::kScore);
  // The last Enter's NUL was read: nothing is left for the BBS on the connection.
  EXPECT_EQ(door.UnreadByTheDoor(), 0);
  // Standard output, error and the BBS's terminal are the BBS's: nothing went there.
  if (c.bbs_terminal) {
    EXPECT_EQ(door.BbsTerminalOutput(), "");
  } else {
    EXPECT_EQ(door.StandardError(), "");
  }
  // DOOR32.SYS is only read.
  EXPECT_EQ(node.dir.Read(c.telnet_stream ? "door32.sys" : "DOOR32.SYS"),
            Door32Sys(std::to_string(testing_support::kInheritedFd)));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Door32Game,
    ::testing::Values(GameCase{"TelnetStreamOnTcp", LineKind::kInheritedTcp, true, false},
                      GameCase{"TelnetStreamOnAUnixSocketWithTheBbsTerminal",
                               LineKind::kInheritedUnix, true, true},
                      GameCase{"PlainBytesOnTcp", LineKind::kInheritedTcp, false, false}),
    [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

// On a host whose socket carries plain bytes (NOTELNET), a 255 the caller types is just a
// byte the door ignores; on a telnet stream it would start a command.
TEST(Door32, PlainBytesTakeA255AsAByte) {
  Door32Node node;
  DoorOptions options;
  options.line = LineKind::kInheritedTcp;
  options.args = {"VARN.CFG", "NOTELNET"};
  node.Start(options);
  ScriptedCaller caller;
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
  node.door->SendRaw(std::string("\xff\r", 2));  // ENTER right after the 255
  caller.TakeKey();
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();  // the instructions offer
}

// Mystic 1.10's D3 doors: no socket on the door's side. DOOR32.SYS (tests/dropfile/
// fixtures/mystic, as Mystic writes it) says comm type 2 with handle 0, the node's
// pseudo-terminal, which the door inherits as its descriptors 0 to 2, kept cooked. Mystic's
// server has taken the telnet out of what the caller types but passes the door's bytes on
// as they are: with TELNETOUT the door escapes its own 255s and takes the caller's 255 as
// a byte. With FD (the README's recipe) the same terminal is the line as standard I/O.
struct MysticCase {
  const char* name;
  std::vector<std::string> words;
};

class MysticD3 : public ::testing::TestWithParam<MysticCase> {};

TEST_P(MysticD3, AWholeGameOnTheNodesTerminal) {
  TempDir dir("varnok-mystic");
  std::ifstream fixture(fs::path(VARNOK_SOURCE_DIR) / "tests/dropfile/fixtures/mystic/door32.sys",
                        std::ios::binary);
  const std::string door32(std::istreambuf_iterator<char>(fixture), {});
  ASSERT_FALSE(door32.empty());
  dir.Write("mystic/temp1/door32.sys", door32);
  // A 255 in the BBS's name reaches the caller on the title screen.
  dir.Write("varnok/VARN1.CFG", (dir.path() / "mystic/temp1/DOOR32.SYS").string() +
                                    "\nNight\xffOwl\nSys\nOp\n0,9,VARN.BUL\n");
  dir.Write("varnok/VARN.USR", "\"12-22-2026\",\"Ann Caller\",0\r\n");
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path() / "varnok";
  options.args = {"VARN1.CFG"};
  options.args.insert(options.args.end(), GetParam().words.begin(), GetParam().words.end());
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm"}};
  options.line = LineKind::kPty;
  DoorProcess door(options);

  ScriptedCaller caller;
  ASSERT_TRUE(caller.WaitReady(door)) << caller.why();
  door.SendRaw("\xff");  // as Mystic hands on the caller's IAC IAC
  door.Type(caller.TakeKey());
  while (!caller.done()) ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(door.transcript.find("Brought to you by Night\xff\xffOwl"), std::string::npos);
  EXPECT_EQ(door.transcript.find("\r\r\n"), std::string::npos);  // the farewell in CR LF
  EXPECT_NE(dir.Read("varnok/VARN.SCR").find("\"Ann Caller\""), std::string::npos);
  EXPECT_EQ(dir.Read("mystic/temp1/door32.sys"), door32);  // only read
  // The node's terminal is handed back cooked.
  termios mode{};
  ASSERT_EQ(tcgetattr(door.caller_fd(), &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_oflag & ONLCR, 0u);
}

INSTANTIATE_TEST_SUITE_P(Mystic, MysticD3,
                         ::testing::Values(MysticCase{"Handle0", {"TELNETOUT"}},
                                           MysticCase{"WithFd", {"FD", "TELNETOUT"}}),
                         [](const ::testing::TestParamInfo<MysticCase>& info) {
                           return std::string(info.param.name);
                         });

enum class Leave { kEndOfInput, kReset, kSighup, kSigterm };

struct LeaveCase {
  const char* name;
  Leave how;
};

class Door32HangUp : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(Door32HangUp, EndsTheDoorThroughCarrierLoss) {
  Door32Node node;
  DoorOptions options;
  options.line = LineKind::kInheritedTcp;
  options.telnet_caller = true;
  options.capture_stderr = true;
  node.Start(options);
  ScriptedCaller caller;
  while (caller.step() < ScriptedCaller::kFirstTurn + 3)
    ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
  switch (GetParam().how) {
    case Leave::kEndOfInput:
      node.door->HangUp();
      break;
    case Leave::kReset:
      node.door->ResetConnection();
      break;
    case Leave::kSighup:
      node.door->Signal(SIGHUP);
      break;
    case Leave::kSigterm:
      node.door->Signal(SIGTERM);
      break;
  }
  EXPECT_EQ(node.door->WaitForExit(2000), 0);  // the orderly end, and nothing left running
  // The game cut off counts toward today's games.
  EXPECT_NE(node.dir.Read("VARN.USR").find(std::string("\"") + kCaller + "\",1\r\n"),
            std::string::npos);
  EXPECT_EQ(node.door->StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, Door32HangUp,
                         ::testing::Values(LeaveCase{"EndOfInput", Leave::kEndOfInput},
                                           LeaveCase{"Reset", Leave::kReset},
                                           LeaveCase{"Sighup", Leave::kSighup},
                                           LeaveCase{"Sigterm", Leave::kSigterm}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) {
                           return std::string(info.param.name);
                         });

// A host that runs the door on standard I/O and writes DOOR32.SYS (ENiGMA½): with FD the
// caller is on standard input and output, whatever line 2 says.
TEST(Door32, WithFdTheCallerIsOnStandardIo) {
  Door32Node node;
  DoorOptions options;
  options.line = LineKind::kSocketPair;
  options.args = {"VARN.CFG", "FD"};
  node.Start(options, "DOOR32.SYS", "99");
  ScriptedCaller caller;
  ASSERT_TRUE(caller.PlayStep(*node.door)) << caller.why();
  ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(), 0);
}

// The descriptor of the door's own watch socket, the one socket it has besides the
// caller's connection; -1 when there is none.
int WatchSocketDescriptor(pid_t door) {
  const fs::path fds = fs::path("/proc") / std::to_string(door) / "fd";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fds, error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (fd != testing_support::kInheritedFd && target.rfind("socket:", 0) == 0) return fd;
  }
  return -1;
}

// With ALIAS the game knows the caller by DOOR32.SYS line 7, the handle, in its files; the
// real name on line 6 stays out of them.
TEST(Door32, AliasPlaysUnderTheHandle) {
  TempDir dir("varnok-alias");
  dir.Write("VARN.CFG", "door32.sys\nTest BBS\nSys\nOp\n0,9,VARN.BUL\n");
  dir.Write("door32.sys",
            "2\n" + std::to_string(testing_support::kInheritedFd) +
                "\n38400\nTest BBS 1.0\n7\nReal Name\nThe Handle\n100\n60\nANSI\n3\n");
  const std::string day_log = "\"12-22-2026\",\"Someone Else\",0\r\n";
  dir.Write("VARN.USR", day_log);
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG", "NOTELNET", "ALIAS"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm"}};
  options.line = LineKind::kInheritedTcp;
  DoorProcess door(options);
  ScriptedCaller caller;
  while (caller.step() <= ScriptedCaller::kFirstTurn)
    ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
  // One number placed, then Q: the game counts for today under the handle.
  ASSERT_TRUE(door.WaitFor([](const testing_support::CallerTerminal& t) {
    return t.Cell(9, 11).ch == '+';
  })) << door.terminal.Screen();
  door.Type("q");
  ASSERT_TRUE(door.WaitForText("Press <ENTER> to continue:")) << door.terminal.Screen();
  door.Type("\r");
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(dir.Read("VARN.USR"), day_log + "\"12-22-2026\",\"The Handle\",1\r\n");
  EXPECT_EQ(dir.Read("VARN.USR").find("Real Name"), std::string::npos);
}

// A handle that names no connection: reported and trapped, never a door waiting on
// nothing. The door's own descriptors never pass for the caller's: the handle is
// checked before the door opens its watch socket.
TEST(Door32, ABadHandleIsTrappedNotAHang) {
  int watch_socket = -1;
  {
    Door32Node node;
    DoorOptions options;
    options.line = LineKind::kInheritedTcp;
    node.Start(options);
    ScriptedCaller caller;
    ASSERT_TRUE(caller.WaitReady(*node.door)) << caller.why();
    watch_socket = WatchSocketDescriptor(node.door->pid());
    ASSERT_GE(watch_socket, 0);
  }
  struct Case {
    const char* what;
    std::string handle;
    OddSocket odd;
  };
  const std::string odd = std::to_string(testing_support::kOddSocketFd);
  const Case cases[] = {
      {"a closed descriptor", "9", OddSocket::kNone},
      {"not a number", "abc", OddSocket::kNone},
      {"empty", "", OddSocket::kNone},
      {"negative", "-1", OddSocket::kNone},
      {"the door's own watch socket", std::to_string(watch_socket), OddSocket::kNone},
      {"a listening TCP socket", odd, OddSocket::kListeningTcp},
      {"an unconnected TCP socket", odd, OddSocket::kUnconnectedTcp},
      {"a UDP socket", odd, OddSocket::kUdp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": handle \"" + c.handle + "\"");
    Door32Node node;
    DoorOptions options;
    options.line = LineKind::kInheritedTcp;
    options.odd_socket = c.odd;
    node.Start(options, "DOOR32.SYS", c.handle);
    EXPECT_EQ(node.door->WaitForExit(5000), 1);
    const std::string log = node.dir.Read("LINTEL.ERR");
    EXPECT_EQ(log.substr(0, 33), "Lintel: ERROR #  52  in Line 1010") << log;
    EXPECT_EQ(node.door->transcript, "");  // the caller was never written to
  }
}

// A comm type that is no number cannot say whether the caller is on the handle: the
// error trap at once, never a door that plays locally while its caller waits.
TEST(Door32, ACommTypeThatIsNoNumberIsTrapped) {
  for (const std::string comm_type : {"x", ""}) {
    SCOPED_TRACE("comm type \"" + comm_type + "\"");
    Door32Node node;
    DoorOptions options;
    options.line = LineKind::kInheritedTcp;
    node.Start(options, "DOOR32.SYS", std::to_string(testing_support::kInheritedFd), comm_type);
    EXPECT_EQ(node.door->WaitForExit(5000), 1);
    const std::string log = node.dir.Read("LINTEL.ERR");
    EXPECT_EQ(log.substr(0, 30), "Lintel: ERROR #  5  in Line 35") << log;
    EXPECT_EQ(node.door->transcript, "");
  }
}

}  // namespace
