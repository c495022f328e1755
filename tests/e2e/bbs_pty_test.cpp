// varn10 started the way a Linux BBS starts a native door: "varn10 door.cfg FD" with a
// pseudo-terminal left in cooked mode as its standard input, output and error and as its
// controlling terminal, and a door.sys of bare LF lines in the node's directory. The
// caller plays a game, then hangs up; the door ends with 0 and hands the BBS back its
// drop file in CR LF lines with the minutes left.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Pty Caller";
const std::string kDayLog = std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n";

enum class HangUp { kCloseLine, kSignal };

struct Case {
  const char* name;
  HangUp hang_up;
  bool stderr_apart;  // standard error collected apart instead of on the caller's line
};

class BbsPtyStart : public testing::TestWithParam<Case> {};

TEST_P(BbsPtyStart, GamePlayedThenHungUpHandsBackTheDropFile) {
  const Case c = GetParam();
  TempDir bbs("varnok-bbs");
  const auto game_dir = bbs.path() / "doors" / "varnok";
  const auto node_dir = bbs.path() / "node1";
  // The BBS writes its drop file in lower case with bare LF; the sysop names it in upper
  // case in the configuration file.
  bbs.Write("node1/door.sys", testing_support::LinuxDoorSys(kCaller, 60));
  bbs.Write("doors/varnok/door.cfg",
            (node_dir / "DOOR.SYS").string() + "\r\nLinux BBS\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n");
  bbs.Write("doors/varnok/VARN.USR", kDayLog);

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = game_dir;
  options.args = {"door.cfg", "FD"};
  // A terminal type ncurses knows: only the door's own decision keeps its local console
  // off the caller's line, which is also /dev/tty here.
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm-256color"}};
  options.line = LineKind::kPty;
  options.capture_stderr = c.stderr_apart;
  options.clock_control = true;
  DoorProcess door(options);

  ScriptedCaller caller;
  while (caller.step() < ScriptedCaller::kLastTurn + 3) {
    ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
    if (caller.step() == ScriptedCaller::kFirstTurn + 1) {
      // The door made its line raw itself: no echo, no line editing, no translations.
      termios mode{};
      ASSERT_EQ(tcgetattr(door.caller_fd(), &mode), 0);
      EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
      EXPECT_EQ(mode.c_iflag & ICRNL, 0u);
      EXPECT_EQ(mode.c_oflag & OPOST, 0u);
    }
    // The caller takes half a minute over each of the first 14 turns: seven minutes.
    if (caller.step() > ScriptedCaller::kFirstTurn &&
        caller.step() <= ScriptedCaller::kFirstTurn + 14)
      door.AdvanceClock(30 * 1000);
  }
  // At "play another game?" the caller hangs up.
  ASSERT_TRUE(caller.WaitReady(door)) << caller.why();
  if (c.hang_up == HangUp::kCloseLine) {
    door.HangUp();
  } else {
    // The BBS's hang-up signal; the pseudo-terminal stays open.
    door.Signal(SIGHUP);
  }
  EXPECT_EQ(door.WaitForExit(), 0);

  if (c.hang_up == HangUp::kSignal) {
    // The terminal is handed back in the mode the BBS left it in.
    termios mode{};
    ASSERT_EQ(tcgetattr(door.caller_fd(), &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    EXPECT_NE(mode.c_oflag & OPOST, 0u);
  }

  const std::string drop = bbs.Read("node1/door.sys");
  EXPECT_TRUE(testing_support::AllCrLf(drop)) << drop;
  EXPECT_EQ(testing_support::LineCount(drop), 52);
  EXPECT_EQ(testing_support::LineOf(drop, 10), kCaller);
  EXPECT_EQ(testing_support::LineOf(drop, 19), "53");  // 60 allowed, 7 used in the door
  // Written back under the BBS's own name, and nothing left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(node_dir)) {
    ++entries;
    EXPECT_EQ(e.path().filename(), "door.sys");
  }
  EXPECT_EQ(entries, 1);

  // The game was played and counted.
  const std::string scores = bbs.Read("doors/varnok/VARN.SCR");
  EXPECT_NE(scores.find(kCaller), std::string::npos) << scores;
  EXPECT_NE(scores.find(std::to_string(ScriptedCaller::kScore)), std::string::npos) << scores;
  EXPECT_EQ(bbs.Read("doors/varnok/VARN.USR"),
            kDayLog + "\"12-22-2026\",\"" + kCaller + "\",1\r\n");

  // The local console stayed headless: no curses start-up (alternate screen, keypad mode)
  // reached the caller's line, which is also the door's /dev/tty.
  EXPECT_EQ(door.transcript.find("\x1b[?"), std::string::npos);
  EXPECT_EQ(door.transcript.find("\x1b="), std::string::npos);
  if (c.stderr_apart) {
    EXPECT_EQ(door.StandardError(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(HangUps, BbsPtyStart,
                         testing::Values(Case{"LineClosed", HangUp::kCloseLine, false},
                                         Case{"Sighup", HangUp::kSignal, false},
                                         Case{"SilentStandardError", HangUp::kCloseLine, true}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The door clears the caller's screen before it has asked the terminal about ANSI, over
// whatever the BBS left there (its menu): the drop file's word decides. DOOR.SYS line 20
// "GR" gets the ANSI clear, which an ANSI terminal takes (a form feed it does not); "NG"
// keeps the form feed of a plain terminal.
struct ClearCase {
  const char* name;
  const char* graphics;  // DOOR.SYS line 20
  bool ansi_clear;
};

class FirstClear : public testing::TestWithParam<ClearCase> {};

TEST_P(FirstClear, TheDropFilesWordDecidesTheClearBeforeTheDetection) {
  const ClearCase& c = GetParam();
  TempDir dir("varnok-clear");
  std::string drop = testing_support::LinuxDoorSys(kCaller, 60);
  const size_t graphics = drop.find("\nGR\n");
  ASSERT_NE(graphics, std::string::npos);
  drop.replace(graphics + 1, 2, c.graphics);
  dir.Write("door.sys", drop);
  dir.Write("door.cfg", "door.sys\r\nLinux BBS\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n");
  dir.Write("VARN.USR", kDayLog);

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"door.cfg", "FD"};
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"TERM", "xterm-256color"}};
  options.line = LineKind::kPty;
  DoorProcess door(options);
  // The BBS's menu, still on the caller's terminal when the door starts.
  door.terminal.Feed("\x1b[2J\x1b[HMain menu of Linux BBS\r\n\r\n\r\n\r\n\r\n\r\n(D) Doors\r\n");

  ASSERT_TRUE(door.WaitFor([](const testing_support::CallerTerminal& t) {
    return t.Row(7).find("Varnok v1.0") != std::string::npos &&
           t.Row(23).find("ENTER") != std::string::npos;
  })) << door.terminal.Screen();
  const std::string first = c.ansi_clear ? "\x1b[1;37;40m\x1b[2J" : "\f";
  EXPECT_EQ(door.transcript.substr(0, first.size()), first);
  if (c.ansi_clear) {
    // The title stands on a cleared screen: nothing of the menu is left.
    EXPECT_FALSE(door.terminal.Contains("Main menu")) << door.terminal.Screen();
    EXPECT_FALSE(door.terminal.Contains("(D) Doors")) << door.terminal.Screen();
  }
  door.HangUp();
  EXPECT_EQ(door.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Graphics, FirstClear,
                         testing::Values(ClearCase{"AnsiCaller", "GR", true},
                                         ClearCase{"PlainCaller", "NG", false}),
                         [](const testing::TestParamInfo<ClearCase>& info) {
                           return info.param.name;
                         });

// The drop files as WWIV 5 and Mystic 1.10 write them (tests/dropfile/fixtures), each
// where its BBS puts it, and varn10 started as their recipes say, on a pseudo-terminal kept
// cooked with LF to CR LF on output (WWIV's STDIO chains, Mystic's node terminal). The
// door is its session leader, as under WWIV. The words are the README's recipe's. A whole
// game is played to the farewell.
// WWIV: "COM1" without a colon and DOOR32.SYS comm type 0 play with FD; dorinfo1.def and
// chain.txt name no node, NODE= does, and the node has its own watch socket. Mystic: the
// door escapes its 255s itself (TELNETOUT), the caller's 255 is a byte. Everywhere the
// last screen reaches the caller in CR LF lines, never CR CR LF.
struct HostCase {
  const char* name;
  const char* fixture;             // under tests/dropfile/fixtures
  const char* drop_file;           // where the BBS writes it, below the BBS's directory
  const char* config_line;         // configuration line 1, below the BBS's directory
  const char* recipe;              // the README's recipe: its bold heading
  std::vector<std::string> extra;  // words added to the recipe's
  int node;
  const char* player;  // the name the game files know
  bool mystic;         // the caller's client is behind Mystic's telnet server
};

std::string SourceFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(VARNOK_SOURCE_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The words after the configuration path in the README's command for a BBS ("cd ... &&
// exec varn10 .../VARN<code>.CFG WORDS"), the BBS's node code given as `node`.
std::vector<std::string> ReadmeRecipeWords(const std::string& recipe, int node) {
  const std::string readme = SourceFile("README.md");
  const size_t heading = readme.find("- **" + recipe + "**");
  const size_t exec = readme.find("&& exec ", heading);
  const size_t config = readme.find(".CFG", exec);
  if (heading == std::string::npos || exec == std::string::npos || config == std::string::npos)
    return {"(no recipe)"};
  const size_t from = config + 4;
  const std::string line = readme.substr(from, readme.find('\n', from) - from);
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    std::string word = line.substr(at, blank - at);
    at = blank + 1;
    if (word.empty()) continue;
    for (const char* code : {"%N", "%3"})
      if (const size_t c = word.find(code); c != std::string::npos)
        word.replace(c, 2, std::to_string(node));
    words.push_back(word);
  }
  return words;
}

class HostPty : public testing::TestWithParam<HostCase> {};

TEST_P(HostPty, AWholeGameAsTheHostStartsTheDoor) {
  const HostCase& c = GetParam();
  TempDir bbs("varnok-host");
  const auto game_dir = bbs.path() / "varnok";
  const std::string drop = SourceFile(std::string("tests/dropfile/fixtures/") + c.fixture);
  ASSERT_FALSE(drop.empty()) << c.fixture;
  bbs.Write(c.drop_file, drop);
  // The BBS's name holds a 255 (a blank of code page 437), shown on the title screen.
  const std::string bbs_name = "Night\xffOwl";
  const std::string config = "VARN" + std::to_string(c.node) + ".CFG";
  bbs.Write("varnok/" + config, (bbs.path() / c.config_line).string() + "\r\n" + bbs_name +
                                    "\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n");
  const std::string day_log = "\"12-22-2026\",\"Someone Else\",0\r\n";
  bbs.Write("varnok/VARN.USR", day_log);

  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = game_dir;
  options.args = {config};
  const std::vector<std::string> words = ReadmeRecipeWords(c.recipe, c.node);
  options.args.insert(options.args.end(), words.begin(), words.end());
  options.args.insert(options.args.end(), c.extra.begin(), c.extra.end());
  options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm-256color"}};
  options.line = LineKind::kPty;
  DoorProcess door(options);

  ScriptedCaller caller;
  ASSERT_TRUE(caller.WaitReady(door)) << caller.why();
  // The node's own watch socket.
  EXPECT_TRUE(std::filesystem::exists(game_dir / ".varnwatch" /
                                      ("node" + std::to_string(c.node) + ".sock")));
  // Behind Mystic a 255 the caller types arrives alone (its server took the telnet out):
  // a byte the door ignores, not the start of a command that eats the ENTER after it.
  if (c.mystic) door.SendRaw("\xff");
  door.Type(caller.TakeKey());
  while (!caller.done()) ASSERT_TRUE(caller.PlayStep(door)) << caller.why();
  EXPECT_EQ(door.WaitForExit(), 0);

  // Telnet on the output: behind Mystic the caller's client gets IAC IAC for a 255.
  const std::string shown = c.mystic ? "Night\xff\xffOwl" : "Night\xffOwl";
  EXPECT_NE(door.transcript.find("Brought to you by " + shown), std::string::npos);
  // The farewell, kept back until the door ended, went out before the terminal was cooked
  // again.
  EXPECT_NE(door.transcript.find("reloads."), std::string::npos);
  EXPECT_EQ(door.transcript.find("\r\r\n"), std::string::npos);
  // The game was scored and counted under the name, without a blank after it.
  EXPECT_NE(bbs.Read("varnok/VARN.SCR").find(std::string("\"") + c.player + "\"\r\n"),
            std::string::npos)
      << bbs.Read("varnok/VARN.SCR");
  EXPECT_EQ(bbs.Read("varnok/VARN.USR"), day_log + "\"12-22-2026\",\"" + c.player + "\",1\r\n");
  // No curses start-up reached the caller's line, which is also the door's /dev/tty.
  EXPECT_EQ(door.transcript.find("\x1b[?1049"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostPty,
                         testing::Values(HostCase{"WwivDorinfo1Def",
                                                  "wwiv/dorinfo1.def",
                                                  "wwiv/e/2/temp/dorinfo1.def",
                                                  "wwiv/e/2/temp/DORINFO1.DEF",
                                                  "WWIV",
                                                  {},
                                                  2,
                                                  "ANN CALLER",
                                                  false},
                                         // The alias: the same player as through dorinfo1.def.
                                         HostCase{"WwivChainTxt",
                                                  "wwiv/chain.txt",
                                                  "wwiv/e/3/temp/chain.txt",
                                                  "wwiv/e/3/temp/CHAIN.TXT",
                                                  "WWIV",
                                                  {"ALIAS"},
                                                  3,
                                                  "ANN CALLER",
                                                  false},
                                         HostCase{"WwivDoorSys",
                                                  "wwiv/door.sys",
                                                  "wwiv/e/2/temp/door.sys",
                                                  "wwiv/e/2/temp/DOOR.SYS",
                                                  "WWIV",
                                                  {},
                                                  2,
                                                  "Ann Caller",
                                                  false},
                                         HostCase{"WwivDoor32Sys",
                                                  "wwiv/door32.sys",
                                                  "wwiv/e/2/temp/door32.sys",
                                                  "wwiv/e/2/temp/DOOR32.SYS",
                                                  "WWIV",
                                                  {},
                                                  2,
                                                  "Ann Caller",
                                                  false},
                                         HostCase{"MysticDoor32Sys",
                                                  "mystic/door32.sys",
                                                  "mystic/temp1/door32.sys",
                                                  "mystic/temp1/DOOR32.SYS",
                                                  "Mystic",
                                                  {},
                                                  1,
                                                  "Ann Caller",
                                                  true},
                                         HostCase{"MysticDoorSys",
                                                  "mystic/DOOR.SYS",
                                                  "mystic/temp1/DOOR.SYS",
                                                  "mystic/temp1/DOOR.SYS",
                                                  "Mystic",
                                                  {},
                                                  1,
                                                  "Ann Caller",
                                                  true}),
                         [](const testing::TestParamInfo<HostCase>& info) {
                           return info.param.name;
                         });

}  // namespace
