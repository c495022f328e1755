// varnkill's daily decay and monthly close on the door's files, with the date injected,
// and a run that waits for a door node holding the score file's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/basic_error.h"
#include "common/score_file.h"
#include "maint/maintenance.h"
#include "platform/console/local_console.h"
#include "platform/files/file_lock.h"
#include "platform/files/files.h"
#include "platform/os/clock.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using common::FormatScoreEntry;
using common::FormatScoreFile;
using common::ScoreEntry;
using Entries = std::vector<ScoreEntry>;

// Runs maintenance on score and winners files in a scratch directory, then compares the bytes left
// there, the returned outcome and the calls made on the output. A fake clock supplies the date,
// and its day decides between the daily decay and the close of the month. The files are named
// relative to the current directory, so the fixture changes into its own before a test writes
// anything. Later tests add a second process that holds the lock, the two real outputs and the
// built program run through the shell.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. Binary mode keeps CR LF as given, and the temporary stream closes
// at the end of the statement, so the bytes can be read back right after the call.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every call as a line: "clear", "pause 1", "3,25,14 Varnok Update Processing".
class RecordingOutput : public maint::Output {
 public:
  void ClearScreen() override { calls.push_back("clear"); }
  void Print(int row, int col, int colour, std::string_view text) override {
    // The text is copied because a view need not outlive the call.
    calls.push_back(std::to_string(row) + "," + std::to_string(col) + "," + std::to_string(colour) +
                    " " + std::string(text));
  }
  void Pause(int seconds) override { calls.push_back("pause " + std::to_string(seconds)); }
  std::vector<std::string> calls;
};

platform::FakeClock At(int year, int month, int day) {
  return platform::FakeClock({year, month, day, 4, 0, 0, 0});
}

class MaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before anything can fail: TearDown runs even when the assertion below ends SetUp, and
    // needs a directory to go back to.
    old_dir_ = fs::current_path();
    char pattern[] = "/tmp/varnok-maint-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The scratch directory must not be current when it is removed, or the next test's
    // current_path() would throw.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  // Calls pile up in out_ over several runs of one test, so a test that looks at a later run alone
  // has to clear them first.
  maint::Outcome Run(platform::FakeClock clock) { return maint::RunMaintenance(clock, out_); }

  fs::path old_dir_, dir_;
  RecordingOutput out_;
};

TEST(DayText, TheTwoCharactersBetweenTheDashes) {
  EXPECT_EQ(maint::DayText("12-22-2026"), "22");
  EXPECT_EQ(maint::DayText("01-01-2027"), "01");
  // The leading zero does not matter, and text without a day between dashes gives 0, which no
  // calendar day has.
  EXPECT_EQ(maint::DayNumber("12-07-2026"), 7);
  EXPECT_EQ(maint::DayNumber(""), 0);
  EXPECT_EQ(maint::DayNumber("garbage"), 0);
}

TEST_F(MaintenanceTest, DailyDecay) {
  struct Case {
    const char* what;
    int month, day;
    ScoreEntry before, after;
  };
  // On the 10th an entry of the 7th, three days back, loses a tenth and takes the new date; one of
  // the 8th, two days back, keeps both score and date. An entry of the 28th is left alone on the
  // 2nd, although four days have passed. Results are nine tenths rounded down: 35 gives 31.5 and
  // so 31, 5 gives 4.5 and so 4.
  const Case cases[] = {
      {"the 10th, an entry of the 7th",
       12,
       10,
       {"12-07-2026", "A", 1000},
       {"12-10-2026", "A", 900}},
      {"the 10th, an entry of the 8th",
       12,
       10,
       {"12-08-2026", "B", 1000},
       {"12-08-2026", "B", 1000}},
      {"the 2nd, an entry of the 28th before",
       12,
       2,
       {"11-28-2026", "C", 500},
       {"11-28-2026", "C", 500}},
      {"10 becomes 9", 12, 10, {"12-01-2026", "D", 10}, {"12-10-2026", "D", 9}},
      {"5 becomes 4", 12, 10, {"12-01-2026", "E", 5}, {"12-10-2026", "E", 4}},
      {"35 becomes 31, not 32", 12, 10, {"12-01-2026", "F", 35}, {"12-10-2026", "F", 31}},
      {"15 becomes 13, not 14", 12, 10, {"12-01-2026", "G", 15}, {"12-10-2026", "G", 13}},
      {"0 stays 0 with today's date", 12, 10, {"12-01-2026", "H", 0}, {"12-10-2026", "H", 0}},
  };
  for (const auto& c : cases) {
    // Between two untouched entries, so file order shows.
    const ScoreEntry first{"12-22-2026", "First", 7}, last{"12-22-2026", "Last", 8};
    const std::string before = FormatScoreFile({first, c.before, last});
    WriteBytes("VARN.SCR", before);
    // The outcome is kDecayed even for the rows in which no entry changes.
    EXPECT_EQ(Run(At(2026, c.month, c.day)), maint::Outcome::kDecayed) << c.what;
    EXPECT_EQ(ReadBytes("VARN.SCR"), FormatScoreFile({first, c.after, last})) << c.what;
    // The backup holds the scores from before the decay. All rows share one directory, so this
    // also shows that each run replaces the backup of the last.
    EXPECT_EQ(ReadBytes("VARN.BAK"), before) << c.what;
  }
}

TEST_F(MaintenanceTest, ScreenLinesOfADailyRun) {
  WriteBytes("VARN.SCR", FormatScoreFile({{"12-01-2026", "A", 10}, {"12-08-2026", "B", 10}}));
  Run(At(2026, 12, 10));
  const std::vector<std::string> expected = {"clear",
                                             "3,25,14 Varnok Update Processing",
                                             "pause 1",
                                             "clear",
                                             "clear",
                                             "clear",
                                             "11,1,10 1 of 2 scores lowered by a tenth (idle three "
                                             "days or more).",
                                             "3,25,14 Varnok Update Processing",
                                             "10,1,10 Varnok maintenance completed!",
                                             "pause 2"};
  EXPECT_EQ(out_.calls, expected);
}

TEST_F(MaintenanceTest, TheFirstClosesTheMonth) {
  const std::string old_winner = FormatScoreEntry({"11-30-2026", "Old Champ", 4520});
  WriteBytes("VARN.WIN", old_winner);
  WriteBytes("VARN.SCR",
             FormatScoreFile(
                 {{"12-28-2026", "A", 500}, {"12-29-2026", "B", 700}, {"12-30-2026", "C", 700}}));
  EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kMonthClosed);
  // B's own three lines, its date of last change included.
  EXPECT_EQ(ReadBytes("VARN.WIN"), FormatScoreEntry({"12-29-2026", "B", 700}));
  EXPECT_EQ(ReadBytes("VARN.BAK"), old_winner);
  EXPECT_FALSE(platform::FindDataFile("VARN.SCR"));
  const std::vector<std::string> expected = {"clear",
                                             "3,25,14 Varnok Update Processing",
                                             "pause 1",
                                             "clear",
                                             "8,1,10 Varnok winners file has been updated!",
                                             "9,1,10 Varnok score file has been deleted!",
                                             "11,1,10 12-2026 closed: B won with 700 points, of 3 "
                                             "players.",
                                             "3,25,14 Varnok Update Processing",
                                             "10,1,10 Varnok maintenance completed!",
                                             "pause 2"};
  EXPECT_EQ(out_.calls, expected);
}

// Run twice on the first (by hand, or a timer catching up), with a game of the new month
// in between: the month stays closed with its real winner and the new month's file stays.
TEST_F(MaintenanceTest, AMonthIsClosedOnce) {
  WriteBytes("VARN.WIN", FormatScoreEntry({"11-30-2026", "Old Champ", 4520}));
  WriteBytes("VARN.SCR",
             FormatScoreFile({{"12-28-2026", "Winner", 9000}, {"12-29-2026", "B", 700}}));
  EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kMonthClosed);
  const std::string winners = ReadBytes("VARN.WIN");
  const std::string backup = ReadBytes("VARN.BAK");
  const std::string new_month = FormatScoreEntry({"01-01-2027", "Early Bird", 340});
  WriteBytes("VARN.SCR", new_month);
  out_.calls.clear();
  EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kMonthClosedAlready);
  EXPECT_EQ(ReadBytes("VARN.WIN"), winners);
  EXPECT_EQ(ReadBytes("VARN.BAK"), backup);
  EXPECT_EQ(ReadBytes("VARN.SCR"), new_month);
  EXPECT_NE(std::find(out_.calls.begin(), out_.calls.end(),
                      "10,1,12 VARN.SCR holds this month's games only: no month to close, nothing "
                      "was changed."),
            out_.calls.end());
  // A file that still holds last month's games (or a game from before the run) is closed.
  WriteBytes("VARN.SCR",
             FormatScoreFile({{"12-31-2026", "Last", 10}, {"01-01-2027", "Early Bird", 340}}));
  EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kMonthClosed);
  EXPECT_EQ(ReadBytes("VARN.WIN"), FormatScoreEntry({"01-01-2027", "Early Bird", 340}));
}

// A lock that is free now, tried from a description of its own.
bool ScoreLockFree() {
  // flock locks belong to the open file description, so a separate open conflicts with a lock held
  // elsewhere in this same process. O_CREAT lets the probe work before any lock file exists.
  const int fd = open("VARN.SCR.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  // LOCK_NB is essential: the holder may be the code that called the output, and a blocking
  // request would then wait for itself forever.
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  // Closing also drops the lock the probe has just taken, so maintenance can take it afterwards.
  if (fd >= 0) close(fd);
  return free;
}

// The screen is never written while the lock is held: a terminal stopped by XOFF (or a
// full pipe) would hold up every node waiting to save a game.
class LockCheckingOutput : public RecordingOutput {
 public:
  void ClearScreen() override { Check("clear"); }
  void Print(int, int, int, std::string_view text) override { Check(std::string(text)); }
  void Pause(int) override { Check("pause"); }
  std::vector<std::string> under_lock;

 private:
  void Check(const std::string& what) {
    // A lock file that cannot be opened counts as held, so a broken probe fails the test instead
    // of passing it.
    if (!ScoreLockFree()) under_lock.push_back(what);
  }
};

TEST_F(MaintenanceTest, NothingIsWrittenOnTheScreenWhileTheLockIsHeld) {
  // Day 1 takes the path that closes the month and day 10 the one that decays, since each prints
  // at different points.
  for (int day : {1, 10}) {
    WriteBytes("VARN.SCR", FormatScoreFile({{"12-01-2026", "A", 500}, {"12-02-2026", "B", 70}}));
    LockCheckingOutput out;
    platform::FakeClock clock = At(day == 1 ? 2027 : 2026, day == 1 ? 1 : 12, day);
    maint::RunMaintenance(clock, out);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(out.under_lock.empty()) << day << ": " << out.under_lock.front();
  }
}

TEST_F(MaintenanceTest, ASingleEntryWinsWhateverItsScore) {
  // A search that started with 0 as the score to beat would find no winner for 0 or -3.
  for (int32_t score : {0, -3, 12}) {
    WriteBytes("Varn.Win", FormatScoreEntry({"11-30-2026", "No Winner", 0}));
    WriteBytes("varn.scr", FormatScoreEntry({"12-05-2026", "Lone", score}));
    EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kMonthClosed);
    // The door's files in the case they have on disk.
    EXPECT_EQ(ReadBytes("Varn.Win"), FormatScoreEntry({"12-05-2026", "Lone", score}));
    EXPECT_FALSE(fs::exists("varn.scr"));
    // fs::exists takes the name as spelled, so this shows that no second winners file appeared
    // beside Varn.Win.
    EXPECT_FALSE(fs::exists("VARN.WIN"));
  }
}

TEST_F(MaintenanceTest, NoScoreFileChangesNothing) {
  const std::string winner = FormatScoreEntry({"11-30-2026", "Old Champ", 4520});
  WriteBytes("VARN.WIN", winner);
  for (int day : {1, 10}) {
    EXPECT_EQ(Run(At(2027, 1, day)), maint::Outcome::kNoScoreFile) << day;
    EXPECT_EQ(ReadBytes("VARN.WIN"), winner);
    EXPECT_FALSE(platform::FindDataFile("VARN.BAK"));
    EXPECT_FALSE(platform::FindDataFile("VARN.SCR"));
  }
  EXPECT_NE(std::find(out_.calls.begin(), out_.calls.end(),
                      "10,1,12 No Varnok score file (VARN.SCR) here: nothing was changed."),
            out_.calls.end());
  // An empty score file is no month to close either.
  WriteBytes("VARN.SCR", "");
  EXPECT_EQ(Run(At(2027, 1, 1)), maint::Outcome::kNoEntries);
  EXPECT_EQ(ReadBytes("VARN.WIN"), winner);
  EXPECT_TRUE(fs::exists("VARN.SCR"));
}

TEST_F(MaintenanceTest, ADamagedScoreFileIsReadAsTheDoorReadsIt) {
  // The second entry has no score line, so the next entry's date stands in its place. The third
  // has a word for its score, and the last is cut off after the name.
  WriteBytes("VARN.SCR",
             "\"12-01-2026\"\r\n\"Ann\"\r\n100\r\n"
             "\"12-02-2026\"\r\n\"Lost Score\"\r\n"
             "\"12-09-2026\"\r\n\"Bea\"\r\nlots\r\n"
             "\"12-01-2026\"\r\n\"Cut\"\r\n");
  Run(At(2026, 12, 10));
  // Ann goes from 100 to 90. The three unreadable scores become 0, and Bea still has her own date,
  // so the date found in place of a score was not swallowed. Hers stays at the 9th because it is
  // only one day old.
  EXPECT_EQ(ReadBytes("VARN.SCR"), FormatScoreFile({{"12-10-2026", "Ann", 90},
                                                    {"12-10-2026", "Lost Score", 0},
                                                    {"12-09-2026", "Bea", 0},
                                                    {"12-10-2026", "Cut", 0}}));
}

TEST_F(MaintenanceTest, WaitsForADoorNodeHoldingTheLock) {
  WriteBytes("VARN.SCR", FormatScoreEntry({"12-01-2026", "Ann", 1000}));
  // The child reports on locked that it has the lock, the parent uses go to let it finish, and the
  // run reports on done that it has ended.
  int locked[2], go[2], done[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  // Forked before the thread below is started, since a child gets a copy of the calling thread
  // alone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A door node: holds the lock, and finishes a game of a new player before letting go.
    int status = 0;
    try {
      // Held until the try block is left, so the write of the new game still happens under it.
      platform::FileLock lock(common::kScoreFileName);
      char c = 'L';
      if (write(locked[1], &c, 1) != 1) status = 1;
      // Blocks with the lock held until the parent sends its byte.
      if (read(go[0], &c, 1) != 1) status = 1;
      platform::WriteFileAtomic(
          "VARN.SCR", FormatScoreFile({{"12-01-2026", "Ann", 1000}, {"12-10-2026", "Bo", 50}}));
    } catch (...) {
      status = 1;
    }
    // Leaves without the exit handlers and stdio flush that belong to the parent's test run.
    _exit(status);
  }
  char c = 0;
  // Waits for the child to have the lock; otherwise the run could take it first and finish at
  // once.
  ASSERT_EQ(read(locked[0], &c, 1), 1);

  maint::Outcome outcome{};
  std::thread run([&] {
    // The thread has its own clock and output and shares only outcome, which is read after join().
    platform::FakeClock clock({2026, 12, 10, 4, 0, 0, 0});
    RecordingOutput out;
    outcome = maint::RunMaintenance(clock, out);
    const char d = 'D';
    (void)!write(done[1], &d, 1);
  });
  // Still waiting while the node holds the lock.
  pollfd finished{done[0], POLLIN, 0};
  // A result of 0 is a timeout: 200 ms passed and the run had not reported its end.
  EXPECT_EQ(poll(&finished, 1, 200), 0);
  ASSERT_EQ(write(go[1], "G", 1), 1);
  run.join();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(outcome, maint::Outcome::kDecayed);
  // The node's game is in the file the run decayed.
  EXPECT_EQ(ReadBytes("VARN.SCR"),
            FormatScoreFile({{"12-10-2026", "Ann", 900}, {"12-10-2026", "Bo", 50}}));
  for (int fd : {locked[0], locked[1], go[0], go[1], done[0], done[1]}) close(fd);
}

TEST(ConsoleOutput, DrawsOnTheScreenAndAKeyEndsAPause) {
  auto console = platform::MakeHeadlessConsole();
  platform::FakeClock clock({2026, 12, 10, 4, 0, 0, 0});
  auto out = maint::MakeConsoleOutput(*console, clock);
  out->Print(3, 25, 14, "Varnok Update Processing");
  // Columns count from 1 and string positions from 0, so column 25 is position 24; the text is
  // also 24 characters long.
  EXPECT_EQ(console->screen().RowText(3).substr(24, 24), "Varnok Update Processing");
  EXPECT_EQ(console->screen().At(3, 25).attr, 14);
  int64_t start = clock.MonotonicMs();
  out->Pause(2);
  // Without a key the pause lasts its full two seconds, on the fake clock and not in real time.
  EXPECT_EQ(clock.MonotonicMs() - start, 2000);
  console->PushKey("x");
  start = clock.MonotonicMs();
  out->Pause(2);
  // A key that is already waiting ends the pause at once, and the pause takes it, so none is
  // pending afterwards.
  EXPECT_EQ(clock.MonotonicMs() - start, 0);
  EXPECT_FALSE(console->KeyPending());
  out->ClearScreen();
  EXPECT_EQ(console->screen().RowText(3), std::string(80, ' '));
}

TEST(PlainOutput, LinesWithoutPauses) {
  std::ostringstream text;
  auto out = maint::MakePlainOutput(text);
  out->ClearScreen();
  out->Print(3, 25, 14, "Varnok Update Processing");
  out->Pause(2);
  out->Print(10, 1, 10, "Varnok maintenance completed!");
  // Row, column, colour, clearing and pauses leave no trace: each Print becomes one line.
  EXPECT_EQ(text.str(), "Varnok Update Processing\nVarnok maintenance completed!\n");
}

TEST(PlainOutput, WithAClockEachLineSaysWhenItWasWritten) {
  std::ostringstream text;
  platform::FakeClock clock({2026, 12, 22, 0, 5, 1, 0}, /*auto_advance=*/false);
  auto out = maint::MakePlainOutput(text, clock);
  out->Print(3, 25, 14, "Varnok Update Processing");
  clock.Set({2026, 12, 22, 0, 5, 3, 0});
  out->Print(10, 1, 10, "Varnok maintenance completed!");
  out->Print(3, 25, 14, "Varnok Update Processing");
  EXPECT_EQ(text.str(),
            "12-22-2026 00:05:01 Varnok Update Processing\n"
            "12-22-2026 00:05:03 Varnok maintenance completed!\n");
}

// The line that says what a job changed: every score the decay lowers is counted, and the
// month closed is the one before the run's (December of the year before, on 1 January).
TEST(ChangeLines, CountWhatChanged) {
  const Entries entries = {{"12-01-2026", "Idle", 1000},
                           {"12-09-2026", "Recent", 500},
                           {"11-28-2026", "Last month", 300},  // a later day: stays
                           {"12-07-2026", "Zero", 0}};  // lowered to 0: a change all the same
  EXPECT_EQ(maint::DecayLine(entries, "12-10-2026"),
            "2 of 4 scores lowered by a tenth (idle three days or more).");
  EXPECT_EQ(maint::DecayLine({entries[1]}, "12-10-2026"),
            "0 of 1 scores lowered by a tenth (idle three days or more).");
  EXPECT_EQ(maint::CloseLine(entries, "01-01-2027"),
            "12-2026 closed: Idle won with 1000 points, of 4 players.");
  EXPECT_EQ(maint::CloseLine({{"05-30-2026", "Solo\x1b[2J", 10}}, "06-01-2026"),
            "05-2026 closed: Solo?[2J won with 10 points, of 1 player.");
}

// The summary of every kind of run: the screen's last line, and the log under cron, where
// each line stands once. Only a run that did its job says "completed!".
TEST_F(MaintenanceTest, OneSummaryForEveryOutcome) {
  struct Case {
    const char* what;
    const char* score_file;  // nullptr: none
    int month, day;
    maint::Outcome outcome;
    std::vector<std::string> log;  // the plain lines, in order
  };
  const std::string december = FormatScoreFile({{"12-01-2026", "A", 500}, {"12-02-2026", "B", 70}});
  const std::string january = FormatScoreEntry({"01-01-2027", "Early Bird", 340});
  const Case cases[] = {
      {"a daily decay",
       december.c_str(),
       12,
       10,
       maint::Outcome::kDecayed,
       {"Varnok Update Processing", "2 of 2 scores lowered by a tenth (idle three days or more).",
        "Varnok maintenance completed!"}},
      {"the month closed",
       december.c_str(),
       1,
       1,
       maint::Outcome::kMonthClosed,
       {"Varnok Update Processing", "Varnok winners file has been updated!",
        "Varnok score file has been deleted!",
        "12-2026 closed: A won with 500 points, of 2 players.", "Varnok maintenance completed!"}},
      {"no score file",
       nullptr,
       12,
       10,
       maint::Outcome::kNoScoreFile,
       {"Varnok Update Processing", "No Varnok score file (VARN.SCR) here: nothing was changed."}},
      {"an empty score file",
       "",
       12,
       10,
       maint::Outcome::kNoEntries,
       {"Varnok Update Processing",
        "The Varnok score file holds no entries: nothing was changed."}},
      // A door installed this month: there has never been a month to close.
      {"the 1st of a fresh install",
       january.c_str(),
       1,
       1,
       maint::Outcome::kMonthClosedAlready,
       {"Varnok Update Processing",
        "VARN.SCR holds this month's games only: no month to close, nothing was changed."}},
  };
  for (const auto& c : cases) {
    for (const bool plain : {false, true}) {
      fs::remove("VARN.SCR");
      if (c.score_file) WriteBytes("VARN.SCR", c.score_file);
      platform::FakeClock clock = At(c.month == 1 ? 2027 : 2026, c.month, c.day);
      std::ostringstream text;
      RecordingOutput recorded;
      auto plain_output = maint::MakePlainOutput(text);
      maint::Output& out = plain ? *plain_output : static_cast<maint::Output&>(recorded);
      EXPECT_EQ(maint::RunMaintenance(clock, out), c.outcome) << c.what;
      if (plain) {
        std::string expected;
        for (const auto& line : c.log) expected += line + "\n";
        EXPECT_EQ(text.str(), expected) << c.what;
        continue;
      }
      // The screen ends with the summary at row 10 and its pause; no other line says how
      // the run went.
      const std::string summary(maint::SummaryLine(c.outcome));
      EXPECT_EQ(summary, c.log.back()) << c.what;
      ASSERT_GE(recorded.calls.size(), 2u);
      const bool changed =
          c.outcome == maint::Outcome::kDecayed || c.outcome == maint::Outcome::kMonthClosed;
      EXPECT_EQ(recorded.calls[recorded.calls.size() - 2],
                (changed ? "10,1,10 " : "10,1,12 ") + summary)
          << c.what;
      EXPECT_EQ(recorded.calls.back(), "pause 2") << c.what;
      int said = 0;
      for (const auto& call : recorded.calls)
        said += call.find("completed!") != std::string::npos ||
                call.find("nothing was changed") != std::string::npos;
      EXPECT_EQ(said, 1) << c.what;
    }
  }
}

testing_support::ProgramResult RunVarnkill(const std::string& clock, bool on_terminal) {
  testing_support::ProgramRun run;
  run.program = fs::path(VARNOK_BUILD_DIR) / "varnkill";
  run.directory = fs::current_path();
  run.env = {{"VARNOK_TEST_CLOCK", clock}};
  run.on_terminal = on_terminal;
  return testing_support::RunProgram(run);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The program itself, as cron runs it: output not a terminal, the date injected.
TEST_F(MaintenanceTest, TheProgramUnderCron) {
  WriteBytes("VARN.SCR", FormatScoreEntry({"12-01-2026", "Ann", 1000}));
  const auto result = RunVarnkill("2026-12-10 04:00:00", false);
  EXPECT_EQ(result.exit_code, 0);
  // Each line of the log says when it was written, and the job what it changed.
  EXPECT_EQ(result.out,
            "12-10-2026 04:00:00 Varnok Update Processing\n"
            "12-10-2026 04:00:00 1 of 1 scores lowered by a tenth (idle three days or more).\n"
            "12-10-2026 04:00:00 Varnok maintenance completed!\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadBytes("VARN.SCR"), FormatScoreEntry({"12-10-2026", "Ann", 900}));
}

// On a terminal: the screen while it runs, then, with the terminal given back, the one
// summary line. A run that changed nothing never says "completed!".
TEST_F(MaintenanceTest, TheProgramOnATerminal) {
  struct Case {
    const char* what;
    const char* clock;
    const char* summary;
  };
  const Case cases[] = {
      {"a daily decay", "2026-12-10 04:00:00", "Varnok maintenance completed!"},
      {"the 1st of a fresh install", "2027-01-01 00:05:00",
       "VARN.SCR holds this month's games only: no month to close, nothing was changed."},
  };
  for (const auto& c : cases) {
    WriteBytes("VARN.SCR", FormatScoreEntry({"01-01-2027", "Early Bird", 340}));
    const auto result = RunVarnkill(c.clock, true);
    EXPECT_EQ(result.exit_code, 0) << c.what << ": " << result.out;
    // The terminal's alternate screen is left (xterm's rmcup) before the summary.
    const size_t given_back = result.out.rfind("\x1b[?1049l");
    ASSERT_NE(given_back, std::string::npos) << c.what << ": " << result.out;
    const std::string after = result.out.substr(given_back);
    EXPECT_EQ(Count(after, c.summary), 1u) << c.what << ": " << after;
    const bool completed = std::string(c.summary).find("completed!") != std::string::npos;
    EXPECT_EQ(Count(result.out, "changed."), completed ? 0u : 2u) << c.what;
    if (!completed) {
      EXPECT_EQ(Count(result.out, "completed!"), 0u) << c.what;
    }
  }
}

// Run as a user who is not the files' owner (in a directory all may write), varnkill does
// not take the score file from its owner: it stops with one line saying whose the file is
// and who should run it, and the file stays as it was.
TEST_F(MaintenanceTest, AnotherUsersScoreFileIsLeftToItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const std::string scores = FormatScoreEntry({"12-01-2026", "Ann", 1000});
  WriteBytes("VARN.SCR", scores);
  ASSERT_EQ(chown("VARN.SCR", 65534, 65534), 0);
  ASSERT_EQ(chmod("VARN.SCR", 0666), 0);
  ASSERT_EQ(chmod(".", 0777), 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    if (setgid(1) != 0 || setuid(1) != 0) _exit(3);  // daemon: neither root nor the owner
    std::string said;
    try {
      RecordingOutput out;
      platform::FakeClock clock = At(2026, 12, 10);
      maint::RunMaintenance(clock, out);
    } catch (const common::BasicError& e) {
      said = std::to_string(e.number()) + " " + e.what();
    }
    (void)!write(pipe_fds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(said.rfind("70 ", 0), 0u) << said;
  EXPECT_NE(said.find("VARN.SCR belongs to nobody, and a rewrite by daemon would not keep it so: "
                      "run this as nobody (or as root)"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find('\n'), std::string::npos) << said;
  EXPECT_EQ(ReadBytes("VARN.SCR"), scores);
}

TEST_F(MaintenanceTest, TheProgramReportsAFileFailure) {
  fs::create_directory("VARN.SCR");  // cannot be read as a file
  const auto result = RunVarnkill("2026-12-10 04:00:00", false);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("Varnok maintenance failed: "), std::string::npos) << result.out;
}

}  // namespace
