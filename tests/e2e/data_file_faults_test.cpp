// A sysop's mistakes with the door's files, end to end. A bulletin path that cannot be
// written is reported only after the finished game was scored and counted; a door
// directory or data file the door's user cannot use as the game does ends the run before
// the title, with one line for the caller and the directory or file named for the sysop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/score_file.h"
#include "door_run.h"

namespace {

using e2e::GameDir;
using e2e::PassTitleAndInstructions;
using e2e::PlayGameToItsEnd;
using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::RunnableBy;

constexpr const char* kToday = "12-22-2026";
const std::string kUserRecord = std::string("\"") + kToday + "\",\"Test Caller\",0\r\n";
const std::string kGameRecord = std::string("\"") + kToday + "\",\"Test Caller\",1\r\n";
// The caller's standing before the run: 400 points, last played yesterday.
const std::string kScoreFile = common::FormatScoreFile({{"12-21-2026", "Test Caller", 400}});

// varn10 on a socket pair as a BBS starts it ("FD"), standard error collected; as `uid`
// unless -1.
DoorOptions Options(const GameDir& dir, uid_t uid = static_cast<uid_t>(-1)) {
  DoorOptions options;
  options.program = VARNOK_BUILD_DIR "/varn10";
  options.directory = dir.path();
  options.args = {"VARN.CFG", "FD"};
  options.env = {
      {"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}, {"VARNOK_TEST_ROLLS", "6"}, {"TERM", "dumb"}};
  options.capture_stderr = true;
  options.run_as = uid;
  return options;
}

void PrepareDir(const GameDir& dir, const std::string& game_fields) {
  dir.Write("VARN.CFG", e2e::ConfigText(game_fields));
  dir.Write("DOOR.SYS", e2e::DoorSysText());
  dir.Write("VARN.USR", kUserRecord);
  dir.Write("VARN.SCR", kScoreFile);
}

// Line 5's bulletin in a folder that does not exist: the game is scored and counted, then
// the error trap reports the bulletin; the next run of a caller at the limit is refused.
TEST(DataFileFaults, AnUnwritableBulletinIsReportedAfterTheGameIsScoredAndCounted) {
  GameDir dir;
  PrepareDir(dir, "0,1,NOSUCH/VARN.BUL");
  {
    DoorProcess run(Options(dir));
    PassTitleAndInstructions(run);
    PlayGameToItsEnd(run);
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_TRUE(run.terminal.Contains("Your game is saved, but Varnok must end now."))
        << run.terminal.Screen();
    EXPECT_EQ(run.StandardError(), "error 76 (Path not found): NOSUCH/VARN.BUL\n");
  }
  // No pyramid cleared: a quarter off the 400, dated today.
  EXPECT_EQ(common::ParseScoreFile(dir.Read("VARN.SCR")),
            (std::vector<common::ScoreEntry>{{kToday, "Test Caller", 300}}));
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord + kGameRecord);
  EXPECT_EQ(dir.Read("LINTEL.ERR").substr(0, 34), "Lintel: ERROR #  76  in Line 2520 ");

  DoorProcess again(Options(dir));
  PassTitleAndInstructions(again);
  ASSERT_TRUE(again.WaitForText("You have played the maximum number of games for today!"))
      << again.terminal.Screen();
  EXPECT_EQ(again.transcript.find("Number To Play"), std::string::npos);
}

// The door's user below: a user of its own that owns neither the test's files nor root's.
constexpr uid_t kBbsUser = 65534;

struct FilesCase {
  const char* name;
  // Gives the door's directory and files their owners and modes ("@" is the directory).
  std::function<void(const std::string& dir)> arrange;
  std::string report;  // standard error's line, "@" the directory
};

void Own(const std::string& path, uid_t uid, mode_t mode) {
  ASSERT_EQ(chown(path.c_str(), uid, uid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The directory and every file the BBS's user's, as "chown -R bbs:" leaves them.
void AllTheUsers(const std::string& dir) {
  Own(dir, kBbsUser, 0755);
  for (const char* name : {"VARN.CFG", "DOOR.SYS", "VARN.USR", "VARN.SCR", "LINTEL.ERR"})
    Own(dir + "/" + name, kBbsUser, 0644);
}

std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

class UnusableFiles : public ::testing::TestWithParam<FilesCase> {};

TEST_P(UnusableFiles, EndTheRunBeforeTheTitleNamingWhatIsWrong) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as another user";
  const FilesCase& c = GetParam();
  GameDir dir;
  const std::string path = dir.path().string();
  PrepareDir(dir, "0,3,VARN.BUL");
  dir.Write("LINTEL.ERR", "");
  AllTheUsers(path);
  c.arrange(path);

  DoorProcess run(Options(dir, kBbsUser));
  const int code = run.WaitForExit();
  if (code == 126 || code == 127) GTEST_SKIP() << "the build is out of another user's reach";
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(run.terminal.Contains("Varnok cannot be played right now. The sysop has been told"))
      << run.terminal.Screen();
  EXPECT_EQ(run.transcript.find("Varnok v1.0"), std::string::npos);  // no title, no game
  EXPECT_EQ(run.StandardError(), WithDir(c.report, path) + "\n");
  EXPECT_EQ(dir.Read("LINTEL.ERR").substr(0, 34), "Lintel: ERROR #  70  in Line 2550 ");
  EXPECT_EQ(dir.Read("VARN.SCR"), kScoreFile);
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord);
}

// The door's user's files in a group it is not in ("chown bbs" without the group): they
// are replaced keeping their owner and mode, in the user's own group, so the door plays.
TEST(DataFileFaults, FilesOfTheDoorsUserInAnotherGroupArePlayedAndScored) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as another user";
  if (!RunnableBy(kBbsUser, VARNOK_BUILD_DIR "/varn10"))
    GTEST_SKIP() << "the build is out of another user's reach";
  GameDir dir;
  const std::string path = dir.path().string();
  PrepareDir(dir, "0,3,VARN.BUL");
  dir.Write("LINTEL.ERR", "");
  AllTheUsers(path);
  for (const char* name : {"VARN.USR", "VARN.SCR"})
    ASSERT_EQ(chown((path + "/" + name).c_str(), kBbsUser, 0), 0);
  {
    DoorProcess run(Options(dir, kBbsUser));
    PassTitleAndInstructions(run);
    PlayGameToItsEnd(run);
    // Scored and counted before the caller is asked.
    ASSERT_TRUE(run.WaitForText("Would you like to view high scores")) << run.terminal.Screen();
  }
  EXPECT_EQ(common::ParseScoreFile(dir.Read("VARN.SCR")),
            (std::vector<common::ScoreEntry>{{kToday, "Test Caller", 300}}));
  EXPECT_EQ(dir.Read("VARN.USR"), kUserRecord + kGameRecord);
  struct stat st {};
  ASSERT_EQ(stat((path + "/VARN.SCR").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kBbsUser);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, UnusableFiles,
    ::testing::Values(
        // The issue's case: the files the BBS user's, the directory root's.
        FilesCase{"DirectoryOfRoot", [](const std::string& dir) { Own(dir, 0, 0755); },
                  "error 70 (Permission denied): user nobody (uid 65534) may not create files in "
                  "the directory @ (it belongs to root (uid 0), mode 0755)"},
        // varnkill run once by hand as root, with root's umask 077.
        FilesCase{"ScoreFileOfRoot",
                  [](const std::string& dir) { Own(dir + "/VARN.SCR", 0, 0600); },
                  "error 70 (Permission denied): user nobody (uid 65534) may not read "
                  "@/VARN.SCR (it belongs to root (uid 0), mode 0600)"},
        // Readable and writable by all, but a replaced file keeps its owner.
        FilesCase{"DayLogOfRootForAll",
                  [](const std::string& dir) { Own(dir + "/VARN.USR", 0, 0666); },
                  "error 70 (Permission denied): @/VARN.USR belongs to root (uid 0): user nobody "
                  "(uid 65534) cannot replace it keeping its owner"},
        FilesCase{"LockFileOfRoot",
                  [](const std::string& dir) {
                    const std::string lock = dir + "/VARN.SCR.lock";
                    ASSERT_EQ(close(creat(lock.c_str(), 0600)), 0);
                    Own(lock, 0, 0600);
                  },
                  "error 70 (Permission denied): user nobody (uid 65534) may not read "
                  "@/VARN.SCR.lock (it belongs to root (uid 0), mode 0600)"}),
    [](const ::testing::TestParamInfo<FilesCase>& info) { return std::string(info.param.name); });

}  // namespace
