// Many BBS nodes run varn10 at once in one game directory: each caller has a node
// directory with its own DOOR.SYS and configuration, and every door finishes its game at
// the same moment against the one score file and the one day log. No game may be lost.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/score_file.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::ScriptedCaller;
using testing_support::TempDir;

constexpr int kNodes = 24;
constexpr const char* kToday = "12-22-2026";

std::string CallerName(int node) {
  return "Caller " + std::to_string(100 + node);
}

// The day log was started today, or yesterday (then the first door to count starts it
// afresh, under the others' feet).
class RacingNodes : public testing::TestWithParam<const char*> {};

TEST_P(RacingNodes, GamesFinishedTogetherAreAllCountedAndScored) {
  TempDir bbs("varnok-race");
  const auto game_dir = bbs.path() / "varnok";
  const bool started_today = std::string(GetParam()) == kToday;
  // The score file does not exist yet, so the doors also race to create it.
  bbs.Write("varnok/VARN.USR", std::string("\"") + GetParam() + "\",\"SysOp\",0\r\n");

  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::vector<ScriptedCaller> callers(kNodes);
  for (int n = 0; n < kNodes; ++n) {
    const std::string node = "node" + std::to_string(n + 1);
    bbs.Write(node + "/DOOR.SYS", testing_support::LinuxDoorSys(CallerName(n)));
    bbs.Write(node + "/door.cfg", (bbs.path() / node / "DOOR.SYS").string() +
                                      "\r\nLinux BBS\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n");
    DoorOptions options;
    options.program = VARNOK_BUILD_DIR "/varn10";
    options.directory = game_dir;
    options.args = {(bbs.path() / node / "door.cfg").string(), "FD"};
    options.env = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                   {"VARNOK_TEST_ROLLS", ScriptedCaller::kRolls},
                   {"TERM", "dumb"}};
    doors.push_back(std::make_unique<DoorProcess>(options));
  }

  // The callers move in step: all are brought to the same question, then all answer it
  // at once. After the instructions offer every door counts the day's games; after the
  // last roll's "Thats all folks!" every door merges its score and counts its game.
  const auto all_answer_together = [&](int step) {
    for (int n = 0; n < kNodes; ++n) {
      while (callers[n].step() < step)
        ASSERT_TRUE(callers[n].PlayStep(*doors[n])) << "node " << n << ": " << callers[n].why();
      ASSERT_TRUE(callers[n].WaitReady(*doors[n])) << "node " << n << ": " << callers[n].why();
    }
    std::vector<std::string> keys;
    for (int n = 0; n < kNodes; ++n) keys.push_back(callers[n].TakeKey());
    for (int n = 0; n < kNodes; ++n) doors[n]->Type(keys[n]);
  };
  all_answer_together(ScriptedCaller::kFirstTurn - 1);
  all_answer_together(ScriptedCaller::kLastTurn + 1);
  for (int n = 0; n < kNodes; ++n) {
    while (!callers[n].done())
      ASSERT_TRUE(callers[n].PlayStep(*doors[n])) << "node " << n << ": " << callers[n].why();
    EXPECT_EQ(doors[n]->WaitForExit(), 0) << "node " << n;
  }

  // Every score merged: one entry per caller, with the whole game's score.
  std::map<std::string, int> seen;
  for (const auto& e : common::ParseScoreFile(bbs.Read("varnok/VARN.SCR"))) {
    ++seen[e.name];
    if (e.name.rfind("Caller ", 0) == 0) {
      EXPECT_EQ(e.score, ScriptedCaller::kScore) << e.name;
    }
  }
  for (int n = 0; n < kNodes; ++n) EXPECT_EQ(seen[CallerName(n)], 1) << CallerName(n);

  // Every game counted: one day-log record for each.
  const std::string day_log = bbs.Read("varnok/VARN.USR");
  for (int n = 0; n < kNodes; ++n) {
    const std::string record = std::string("\"") + kToday + "\",\"" + CallerName(n) + "\",1\r\n";
    EXPECT_NE(day_log.find(record), std::string::npos) << CallerName(n) << "\n" << day_log;
  }
  // Ahead of them the record that started the log: the sysop's from today, or the one a
  // door wrote when it found yesterday's log.
  EXPECT_EQ(testing_support::LineCount(day_log), kNodes + 1) << day_log;
  if (started_today) {
    EXPECT_EQ(day_log.rfind(std::string("\"") + kToday + "\",\"SysOp\",0\r\n", 0), 0u) << day_log;
  } else {
    EXPECT_EQ(day_log.find("SysOp"), std::string::npos) << day_log;
    EXPECT_EQ(day_log.find(",0\r\n"), day_log.find("\r\n") - 2) << day_log;
  }

  // Each node got its own drop file back.
  for (int n = 0; n < kNodes; ++n) {
    const std::string drop = bbs.Read("node" + std::to_string(n + 1) + "/DOOR.SYS");
    EXPECT_EQ(testing_support::LineOf(drop, 10), CallerName(n));
    EXPECT_TRUE(testing_support::AllCrLf(drop));
  }
  // No temporary file was left in the game directory.
  for (const auto& e : std::filesystem::directory_iterator(game_dir))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

INSTANTIATE_TEST_SUITE_P(DayLog, RacingNodes, testing::Values(kToday, "12-21-2026"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == kToday ? "StartedToday"
                                                                    : "StartedYesterday";
                         });

}  // namespace
