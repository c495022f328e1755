// A sysop's first install end to end: the real varnok-setup makes a fresh door
// directory, then the real varn10 is started exactly as the printed settings tell the
// BBS to start it (its program, directory and words, the BBS's node code filled in), and
// the node's first caller plays a whole game instead of being sent away. A second run of
// varnok-setup then leaves the game's files as the game left them.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/program_run.h"
#include "support/scripted_caller.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::LineKind;
using testing_support::RunnableBy;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kClock = "2026-12-22 15:00:00";
constexpr const char* kCaller = "First Caller";
constexpr int kNode = 2;

struct InstallCase {
  const char* name;
  const char* bbs;
  const char* drop_file;  // the node's drop file, %N for its number, below the test's folder
  LineKind line;
};

std::string DropFileText(const std::string& drop_file) {
  std::string upper = drop_file;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("DOOR32") != std::string::npos)
    return "2\n" + std::to_string(testing_support::kInheritedFd) + "\n38400\nNight Owl BBS\n7\n" +
           kCaller + "\n" + kCaller + "\n100\n60\nANSI\n" + std::to_string(kNode) + "\n";
  if (upper.find("DORINFO") != std::string::npos)
    return "Night Owl BBS\nJane\nDoe\nCOM1\n38400 BAUD,N,8,1\n0\nFirst\nCaller\nTown\n1\n100\n60\n"
           "-1\n";
  return testing_support::LinuxDoorSys(kCaller);
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// The value after `label` on its line of the printed settings.
std::string ValueAfter(const std::string& settings, const std::string& label) {
  const size_t at = settings.find(label);
  if (at == std::string::npos) return "";
  const size_t from = settings.find_first_not_of(' ', at + label.size());
  return settings.substr(from, settings.find('\n', from) - from);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    if (blank > at) words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// The door's program, directory and words as the settings for the BBS give them.
struct Start {
  std::string program, directory;
  std::vector<std::string> args;
};

Start StartFromSettings(const std::string& bbs, const std::string& settings) {
  Start start;
  if (bbs == "synchronet") {
    // %# is Synchronet's node number.
    std::vector<std::string> words =
        Words(Replaced(ValueAfter(settings, "Command Line"), "%#", std::to_string(kNode)));
    if (words.empty()) return start;
    start.program = words.front();
    start.args.assign(words.begin() + 1, words.end());
    start.directory = ValueAfter(settings, "Start-up Directory");
    return start;
  }
  if (bbs == "wwiv" || bbs == "mystic") {
    // "cd DIR && exec PROGRAM WORDS...", run by the BBS's shell: WWIV's Filename field, the
    // data of Mystic's menu item; %N is WWIV's node number, %3 Mystic's.
    const size_t at = settings.find(bbs == "wwiv" ? "Filename" : "\n  cd ");
    if (at == std::string::npos) return start;
    const size_t from = settings.find("cd ", at);
    const std::string command = Replaced(settings.substr(from, settings.find('\n', from) - from),
                                         bbs == "wwiv" ? "%N" : "%3", std::to_string(kNode));
    const std::vector<std::string> words = Words(command);
    if (words.size() < 5 || words[2] != "&&" || words[3] != "exec") return start;
    start.directory = words[1];
    start.program = words[4];
    start.args.assign(words.begin() + 5, words.end());
    return start;
  }
  // ENiGMA½: cmd, the first (io: stdio) args, cwd; {node} is its node number.
  start.program = ValueAfter(settings, "cmd:");
  start.directory = ValueAfter(settings, "cwd:");
  const std::string args =
      Replaced(ValueAfter(settings, "args: ["), "{node}", std::to_string(kNode));
  for (size_t at = args.find('"'); at != std::string::npos; at = args.find('"', at + 1)) {
    const size_t end = args.find('"', at + 1);
    start.args.push_back(args.substr(at + 1, end - at - 1));
    at = end;
  }
  return start;
}

testing_support::ProgramResult RunSetup(const TempDir& root, const InstallCase& c) {
  testing_support::ProgramRun run;
  run.program = fs::path(VARNOK_BUILD_DIR) / "varnok-setup";
  run.directory = root.path();
  run.args = {"--bbs",
              c.bbs,
              "--nodes",
              "3",
              "--drop-file",
              (root.path() / c.drop_file).string(),
              "--bbs-name",
              "Night Owl BBS",
              "--sysop",
              "Jane Doe",
              "--instructions",
              std::string(VARNOK_SOURCE_DIR) + "/game/VARN.ANS",
              "door"};
  run.env = {{"VARNOK_TEST_CLOCK", kClock}};
  return testing_support::RunProgram(run);
}

class FirstInstall : public ::testing::TestWithParam<InstallCase> {};

TEST_P(FirstInstall, TheFirstCallerPlays) {
  const InstallCase& c = GetParam();
  TempDir root{"varnok-install"};
  const std::string drop_file = Replaced(c.drop_file, "%N", std::to_string(kNode));
  root.Write(drop_file, DropFileText(drop_file));

  const auto setup = RunSetup(root, c);
  ASSERT_EQ(setup.exit_code, 0) << setup.err << setup.out;
  EXPECT_EQ(setup.err, "");
  const Start start = StartFromSettings(c.bbs, setup.out);
  ASSERT_EQ(start.program, VARNOK_BUILD_DIR "/varn10") << setup.out;
  ASSERT_EQ(start.directory, (root.path() / "door").string()) << setup.out;

  DoorOptions options;
  options.program = start.program;
  options.directory = start.directory;
  options.args = start.args;
  options.line = c.line;
  options.env = {{"VARNOK_TEST_CLOCK", kClock},
                 {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                 {"TERM", "xterm"}};
  DoorProcess door(options);
  ScriptedCaller caller;
  while (!caller.done()) {
    ASSERT_TRUE(caller.WaitReady(door)) << caller.why();
    // WWIV's DORINFO1.DEF names no node: the command line does, and the node has its own
    // watch socket.
    if (caller.step() == 0 && std::string(c.bbs) == "wwiv") {
      EXPECT_TRUE(fs::exists(fs::path(start.directory) / ".varnwatch" /
                             ("node" + std::to_string(kNode) + ".sock")));
    }
    door.Type(caller.TakeKey());
  }
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.transcript.find("Inform your Sysop"), std::string::npos);
  // The node's own configuration: the BBS's name on the title screen.
  EXPECT_NE(door.transcript.find("Brought to you by Night Owl BBS"), std::string::npos);
  const std::string caller_name = kCaller;  // DORINFOx.DEF's first and last name
  const std::string day_log = root.Read("door/VARN.USR");
  EXPECT_EQ(day_log, "\"12-22-2026\",\"SysOp\",0\r\n\"12-22-2026\",\"" + caller_name + "\",1\r\n");
  const std::string scores = root.Read("door/VARN.SCR");
  const auto entries = common::ParseScoreFile(scores);
  ASSERT_EQ(entries.size(), 1u) << scores;
  EXPECT_EQ(entries[0].name, caller_name);
  EXPECT_EQ(entries[0].score, ScriptedCaller::kScore);

  // Run again (a day later): the game's files stay as the game left them.
  const std::string winners = root.Read("door/VARN.WIN");
  const auto again = RunSetup(root, c);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(root.Read("door/VARN.USR"), day_log);
  EXPECT_EQ(root.Read("door/VARN.SCR"), scores);
  EXPECT_EQ(root.Read("door/VARN.WIN"), winners);
  EXPECT_NE(again.out.find("there already, unchanged: VARN1.CFG VARN2.CFG VARN3.CFG"),
            std::string::npos)
      << again.out;
}

// Every entry of the directory whose owner is not `uid`, by name.
std::string NotOwnedBy(const fs::path& directory, uid_t uid) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) == 0 && st.st_uid != uid)
      names += entry.path().filename().string() + " ";
  }
  return names;
}

// A sysop's slip: varnkill and varnok-setup --force run once by hand as root in the door
// directory of the BBS's user. Every file they replace or make stays that user's, its
// mode as it was, and the user's door plays and scores the next game as before; the
// user's own varnkill goes on after them.
TEST(RootByHand, TheBbsUsersDoorStillPlaysAndScores) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as the BBS's user";
  constexpr uid_t kBbsUser = 65534;
  if (!RunnableBy(kBbsUser, VARNOK_BUILD_DIR "/varn10"))
    GTEST_SKIP() << "the build is out of the BBS user's reach";
  TempDir root{"varnok-root"};
  ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
  const InstallCase c{"", "synchronet", "node%N/DOOR.SYS", LineKind::kSocketPair};
  for (const char* folder : {"door", "node2"}) {
    fs::create_directories(root.path() / folder);
    ASSERT_EQ(chown((root.path() / folder).c_str(), kBbsUser, kBbsUser), 0);
  }
  const auto setup = RunSetup(root, c);  // as root, in the BBS user's directory
  ASSERT_EQ(setup.exit_code, 0) << setup.err << setup.out;
  const Start start = StartFromSettings(c.bbs, setup.out);
  const fs::path door_dir = root.path() / "door";

  const auto play = [&](const char* clock) {
    root.Write("node2/DOOR.SYS", DropFileText("node2/DOOR.SYS"));
    ASSERT_EQ(chown((root.path() / "node2/DOOR.SYS").c_str(), kBbsUser, kBbsUser), 0);
    DoorOptions options;
    options.program = start.program;
    options.directory = start.directory;
    options.args = start.args;
    options.run_as = kBbsUser;
    options.env = {{"VARNOK_TEST_CLOCK", clock},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "xterm"}};
    DoorProcess door(options);
    ScriptedCaller caller;
    while (!caller.done()) {
      ASSERT_TRUE(caller.WaitReady(door)) << caller.why() << "\n" << door.terminal.Screen();
      door.Type(caller.TakeKey());
    }
    EXPECT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(root.Read("door/LINTEL.ERR"), "");
  };
  play("2026-12-22 15:00:00");
  ASSERT_EQ(chmod((door_dir / "VARN.SCR").c_str(), 0640), 0);  // the sysop's own choice

  // As root, by hand: a daily run six days later (the entry decays: VARN.SCR replaced,
  // VARN.BAK made), and --force with another games-per-day (VARN<N>.CFG replaced).
  testing_support::ProgramRun varnkill;
  varnkill.program = fs::path(VARNOK_BUILD_DIR) / "varnkill";
  varnkill.directory = door_dir;
  varnkill.env = {{"VARNOK_TEST_CLOCK", "2026-12-28 00:05:00"}};
  const auto killed = testing_support::RunProgram(varnkill);
  ASSERT_EQ(killed.exit_code, 0) << killed.out << killed.err;
  EXPECT_NE(killed.out.find("1 of 1 scores lowered by a tenth"), std::string::npos) << killed.out;
  testing_support::ProgramRun forced;
  forced.program = fs::path(VARNOK_BUILD_DIR) / "varnok-setup";
  forced.directory = root.path();
  forced.args = {"--force",
                 "--games-per-day",
                 "5",
                 "--bbs",
                 c.bbs,
                 "--nodes",
                 "3",
                 "--drop-file",
                 (root.path() / c.drop_file).string(),
                 "--bbs-name",
                 "Night Owl BBS",
                 "--sysop",
                 "Jane Doe",
                 "--instructions",
                 std::string(VARNOK_SOURCE_DIR) + "/game/VARN.ANS",
                 "door"};
  const auto replaced = testing_support::RunProgram(forced);
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_NE(replaced.out.find("replaced (--force): VARN1.CFG VARN2.CFG VARN3.CFG"),
            std::string::npos)
      << replaced.out;

  EXPECT_EQ(NotOwnedBy(door_dir, kBbsUser), "");
  struct stat st {};
  ASSERT_EQ(stat((door_dir / "VARN.SCR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The BBS user's door: the next game is scored on top of the decayed score and counted.
  play("2026-12-28 15:00:00");
  const auto entries = common::ParseScoreFile(root.Read("door/VARN.SCR"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].score, ScriptedCaller::kScore * 9 / 10 + ScriptedCaller::kScore);
  EXPECT_NE(root.Read("door/VARN.USR").find("\"12-28-2026\",\"" + std::string(kCaller) + "\",1"),
            std::string::npos)
      << root.Read("door/VARN.USR");
  EXPECT_EQ(NotOwnedBy(door_dir, kBbsUser), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bbses, FirstInstall,
    ::testing::Values(
        InstallCase{"SynchronetStandardIo", "synchronet", "node%N/DOOR.SYS", LineKind::kSocketPair},
        InstallCase{"SynchronetSocket", "synchronet", "node%N/DOOR32.SYS", LineKind::kInheritedTcp},
        InstallCase{"EnigmaDorinfo", "enigma", "drop/node%N/DORINFO%N.DEF", LineKind::kSocketPair},
        // The BBS's node terminal, kept cooked, as the door's standard I/O.
        InstallCase{"WwivDorinfo", "wwiv", "wwiv/e/%N/temp/DORINFO1.DEF", LineKind::kPty},
        InstallCase{"MysticDoor32", "mystic", "mystic/temp%N/door32.sys", LineKind::kPty}),
    [](const ::testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

}  // namespace
