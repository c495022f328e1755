// varn10 as a sysop installs it and as a careless or hostile world treats it: installed
// under /usr/local, hung up on at the end of a bad game, kept waiting for a lock another
// node holds, stalled by a caller who stops reading, handed a drop file that is a link
// to the BBS's node file. Each time the door ends as it should and loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr const char* kCaller = "Hardy Caller";
const std::string kDayLog = std::string("\"12-22-2026\",\"") + kCaller + "\",0\r\n";

// A game directory, and varn10 in it with the caller on a socket pair.
struct Node {
  TempDir dir{"varnok-hardening"};
  std::unique_ptr<DoorProcess> door;
  int playing_threads = 1;  // see Threads()

  void Prepare(const std::string& drop_file_line = "DOOR.SYS") {
    dir.Write("VARN.CFG", drop_file_line + "\r\nLinux BBS\r\nSys\r\nOp\r\n0,9,VARN.BUL\r\n");
    dir.Write("DOOR.SYS", testing_support::LinuxDoorSys(kCaller, 60));
    dir.Write("VARN.USR", kDayLog);
  }
  void Start(DoorOptions options) {
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = dir.path();
    if (options.args.empty()) options.args = {"VARN.CFG", "FD"};
    options.env.insert({"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"});
    options.env.insert({"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls});
    options.env.insert({"TERM", "dumb"});
    door = std::make_unique<DoorProcess>(options);
  }
  // Plays the script's steps before `step`.
  void PlayBefore(ScriptedCaller& caller, int step) {
    while (caller.step() < step) ASSERT_TRUE(caller.PlayStep(*door)) << caller.why();
  }
  // The same, then waits until the door asks for `step`.
  void PlayTo(ScriptedCaller& caller, int step) {
    PlayBefore(caller, step);
    ASSERT_TRUE(caller.WaitReady(*door)) << caller.why();
  }
  std::vector<common::ScoreEntry> Scores() const {
    return common::ParseScoreFile(dir.Read("VARN.SCR"));
  }
  // The caller's games of today in the day log (count-1 records).
  int GamesCounted() const {
    const std::string log = dir.Read("VARN.USR");
    const std::string game = std::string("\"12-22-2026\",\"") + kCaller + "\",1\r\n";
    int n = 0;
    for (size_t at = log.find(game); at != std::string::npos; at = log.find(game, at + 1)) ++n;
    return n;
  }
  // The number of threads of the door's process: one more for each helper blocked waiting
  // for a lock held elsewhere. Counted from what it has while it plays (one, or two under
  // qemu-user, whose process has a thread of its own).
  int Threads() const {
    std::ifstream status("/proc/" + std::to_string(door->pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return 0;
  }
  bool WaitForHelpers(int helpers) {
    for (int looks = 0; looks < 500; ++looks) {
      if (Threads() == playing_threads + helpers) return true;
      poll(nullptr, 0, 10);
    }
    return false;
  }
};

// The standard place to install on Linux holds "local" in its path (and a BBS's may hold
// "fd"): the door still plays with the caller and hands the drop file back.
TEST(Hardening, ConfigurationUnderUsrLocalIsNoLocalRun) {
  Node node;
  node.Prepare(fs::absolute(node.dir.path() / "DOOR.SYS").string());
  const fs::path installed = node.dir.path() / "usr/local/games/fdoors/varnok";
  fs::create_directories(installed);
  fs::rename(node.dir.path() / "VARN.CFG", installed / "VARN.CFG");
  DoorOptions options;
  options.args = {(installed / "VARN.CFG").string(), "FD"};
  node.Start(options);
  ScriptedCaller caller;
  node.PlayTo(caller, 1);  // the title reached the caller
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(), 0);
  const std::string drop = node.dir.Read("DOOR.SYS");
  EXPECT_TRUE(testing_support::AllCrLf(drop)) << drop;  // written back
}

// Hanging up before the ENTER under "Thats all folks!" does not throw a bad game away,
// and a game cut off in the middle counts toward today's games as a quit one does.
TEST(Hardening, AHangUpNeitherUnscoresNorUncountsAGame) {
  struct Case {
    const char* what;
    int step;  // where the caller hangs up
    bool sighup;
    long score;  // the caller's score afterwards
  };
  const Case cases[] = {
      {"line closed at Thats all folks!", ScriptedCaller::kLastTurn + 1, false,
       ScriptedCaller::kScore},
      {"SIGHUP at Thats all folks!", ScriptedCaller::kLastTurn + 1, true, ScriptedCaller::kScore},
      {"line closed in the middle of the game", ScriptedCaller::kFirstTurn + 7, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node node;
    node.Prepare();
    node.Start({});
    ScriptedCaller caller;
    node.PlayTo(caller, c.step);
    if (c.sighup)
      node.door->Signal(SIGHUP);
    else
      node.door->HangUp();
    EXPECT_EQ(node.door->WaitForExit(), 0);
    const auto scores = node.Scores();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].score, c.score);
    EXPECT_EQ(node.GamesCounted(), 1);
  }
}

// Another node (or varnkill) holds the score file's lock as the caller's game ends.
class LockHeldElsewhere : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Prepare();
    DoorOptions options;
    options.clock_control = true;
    node.Start(options);
    ScriptedCaller caller;
    node.PlayBefore(caller, ScriptedCaller::kFirstTurn);  // the game's files are there
    node.playing_threads = node.Threads();
    lock_fd = open((node.dir.path() / "VARN.SCR.lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(lock_fd, 0);
    ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
    node.PlayTo(caller, ScriptedCaller::kLastTurn + 1);
    scores_before = node.dir.Read("VARN.SCR");
    node.door->Type(caller.TakeKey());  // ENTER: the door goes to score the game
    ASSERT_TRUE(node.WaitForHelpers(1)) << "the door is not waiting for the lock";
  }
  void TearDown() override {
    if (lock_fd >= 0) close(lock_fd);
  }
  Node node;
  int lock_fd = -1;
  std::string scores_before;
};

TEST_F(LockHeldElsewhere, AHangUpEndsTheWaitAndTheGameIsStillScored) {
  node.door->Signal(SIGHUP);
  // The door has given the caller's wait up (its helper stays blocked until the lock is
  // free) and waits again on its way out, to score the finished game once the lock is
  // free, within its short exit deadline.
  ASSERT_TRUE(node.WaitForHelpers(2));
  close(lock_fd);
  lock_fd = -1;
  EXPECT_EQ(node.door->WaitForExit(), 0);
  const auto scores = node.Scores();
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].score, ScriptedCaller::kScore);
  EXPECT_EQ(node.GamesCounted(), 1);
}

TEST_F(LockHeldElsewhere, AfterTheDeadlineTheErrorTrapEndsTheRunWithNothingLost) {
  node.door->AdvanceClock(16000);
  EXPECT_EQ(node.door->WaitForExit(), 1);
  EXPECT_EQ(node.dir.Read("VARN.SCR"), scores_before);
  const std::string log = node.dir.Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 33), "Lintel: ERROR #  70  in Line 2510") << log;
}

// A caller who stops reading: the door's output waits no longer than an idle caller may
// stay, then the session ends as an inactivity time-out does.
TEST(Hardening, ACallerWhoStopsReadingIsTimedOut) {
  Node node;
  node.Prepare();
  DoorOptions options;
  options.clock_control = true;
  options.small_line_buffers = true;
  node.Start(options);
  ASSERT_TRUE(node.door->WaitFor([&](const testing_support::CallerTerminal&) {
    return node.door->transcript.find("\x1b[6n") != std::string::npos;
  }));
  // The probe's answer, then nothing is read any more: the title does not fit.
  node.door->Type("\x1b[1;1R");
  int unread = -1;
  for (int still = 0, looks = 0; still < 5 && looks < 250; ++looks) {
    poll(nullptr, 0, 20);
    const int now = node.door->UnreadBytes();
    still = now == unread ? still + 1 : 0;
    unread = now;
  }
  ASSERT_GT(unread, 0);
  node.door->AdvanceClock(179000);
  ASSERT_EQ(node.door->Reap(300), -1) << "ended before the inactivity limit";
  node.door->AdvanceClock(3000);
  EXPECT_EQ(node.door->Reap(5000), 0);
  const std::string drop = node.dir.Read("DOOR.SYS");
  EXPECT_EQ(testing_support::LineCount(drop), 52);
  EXPECT_TRUE(testing_support::AllCrLf(drop));
}

// The BBS's node file reached through a link: the write-back updates the node file and
// the link stays.
TEST(Hardening, ADropFileLinkedToTheNodeFileStaysALink) {
  Node node;
  node.Prepare();
  fs::create_directory(node.dir.path() / "node7");
  fs::rename(node.dir.path() / "DOOR.SYS", node.dir.path() / "node7" / "DOOR.SYS");
  fs::create_symlink("node7/DOOR.SYS", node.dir.path() / "DOOR.SYS");
  node.Start({});
  ScriptedCaller caller;
  node.PlayTo(caller, 1);
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(), 0);
  EXPECT_TRUE(fs::is_symlink(node.dir.path() / "DOOR.SYS"));
  const std::string drop = node.dir.Read("node7/DOOR.SYS");
  EXPECT_TRUE(testing_support::AllCrLf(drop)) << drop;
  EXPECT_EQ(testing_support::LineOf(drop, 10), kCaller);
}

// What the door writes on its local screen last is in the screen dump.
TEST(Hardening, TheLastScreenIsDumped) {
  Node node;
  node.Prepare();
  DoorOptions options;
  options.env = {{"VARNOK_SCREEN_DUMP", (node.dir.path() / "screen.bin").string()}};
  node.Start(options);
  ScriptedCaller caller;
  node.PlayTo(caller, 1);
  node.door->HangUp();
  EXPECT_EQ(node.door->WaitForExit(), 0);
  const std::string dump = node.dir.Read("screen.bin");
  ASSERT_EQ(dump.size(), 80u * 25 * 2);
  std::string row10;
  for (int col = 0; col < 80; ++col) row10 += dump[static_cast<size_t>((9 * 80 + col) * 2)];
  EXPECT_EQ(row10.substr(19, 34), "Carrier lost ... Loading Linux BBS");
}

}  // namespace
