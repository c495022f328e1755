// The score file: the merge of a finished game, the ranking, damaged files, and two
// nodes finishing games at the same time.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/score_file.h"
#include "door/door.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using common::FormatScoreFile;
using common::ParseScoreFile;
using common::ScoreEntry;
using Entries = std::vector<ScoreEntry>;
using data_file_test::ReadBytes;
using data_file_test::WriteBytes;

// Follows a finished game into VARN.SCR and the ranked table. Tests write a starting file, usually
// load it with ReadScoreFile, finish a game through UpdateScores and compare the file afterwards.
// The file keeps its own order while the table in memory is ranked, so the two are checked
// separately. Further tests cover damaged input, changes made to the file between reading and
// updating, and two processes updating it together, where the outcome must not depend on what a
// door read earlier.
constexpr const char* kToday = "12-22-2026";
constexpr const char* kOld = "12-01-2026";

class ScoreFileTest : public data_file_test::DataFileTest {
 protected:
  // One finished game: `cleared` pyramids marked, game_score as given.
  void FinishGame(int cleared, int32_t game_score) {
    // Clears the marks of the game before, so that leftover cleared pyramids cannot make this one
    // count.
    g().game = {};
    for (int p = 0; p < cleared; ++p) g().game.pyramid_cleared[p] = "Y";
    g().game.game_score = game_score;
    game::UpdateScores(g());
  }
  // Reads the upper-case name exactly; a test that keeps the file in lower case has to read it
  // itself.
  Entries FileEntries() { return ParseScoreFile(ReadBytes("VARN.SCR")); }
};

TEST_F(ScoreFileTest, UpdateScoresMergesTheGame) {
  struct Case {
    const char* what;
    Entries before;
    int cleared;
    int32_t game_score;
    Entries after;
  };
  const ScoreEntry other{kOld, "Other", 100};
  // Without a cleared pyramid the game's points are ignored and an old score drops to three
  // quarters, with halves going to the even number: 10 gives 7.5 and then 8, 6 gives 4.5 and then
  // 4, 2 gives 1.5 and then 2. With one cleared, the points are added: 500 + 260 = 760. All four
  // give 500 + 900 + 3000 = 4400.
  const Case cases[] = {
      {"new player, no pyramid", {other}, 0, 450, {other, {kToday, "Test Caller", 0}}},
      {"new player, two pyramids", {other}, 2, 700, {other, {kToday, "Test Caller", 700}}},
      {"1000, no pyramid",
       {{kOld, "Test Caller", 1000}, other},
       0,
       300,
       {{kToday, "Test Caller", 750}, other}},
      {"10, no pyramid", {{kOld, "Test Caller", 10}}, 0, 0, {{kToday, "Test Caller", 8}}},
      {"1, no pyramid", {{kOld, "Test Caller", 1}}, 0, 0, {{kToday, "Test Caller", 1}}},
      {"6, no pyramid", {{kOld, "Test Caller", 6}}, 0, 0, {{kToday, "Test Caller", 4}}},
      {"2, no pyramid", {{kOld, "Test Caller", 2}}, 0, 0, {{kToday, "Test Caller", 2}}},
      {"one pyramid adds the game",
       {other, {kOld, "Test Caller", 500}},
       1,
       260,
       {other, {kToday, "Test Caller", 760}}},
      {"all four add 3000 more",
       {{kOld, "Test Caller", 500}},
       4,
       900,
       {{kToday, "Test Caller", 4400}}},
      {"another player's negative score becomes 0",
       {{kOld, "Neg", -20}, other},
       1,
       50,
       {{kOld, "Neg", 0}, other, {kToday, "Test Caller", 50}}},
  };
  for (const auto& c : cases) {
    WriteBytes("VARN.SCR", FormatScoreFile(c.before));
    // The door is shared by all cases, so a "Y" from an earlier file must not carry over to one
    // where the caller has no entry.
    g().caller_has_entry = "N";
    game::ReadScoreFile(g());
    FinishGame(c.cleared, c.game_score);
    EXPECT_EQ(ReadBytes("VARN.SCR"), FormatScoreFile(c.after)) << c.what;
    EXPECT_EQ(g().game.any_pyramid_cleared, c.cleared > 0 ? "Y" : "N") << c.what;
  }
}

TEST_F(ScoreFileTest, UpdateScoresRanksTheTableButNotTheFile) {
  WriteBytes("VARN.SCR", FormatScoreFile({{kOld, "Low", 10}, {kOld, "High", 900}}));
  // With a path set, UpdateScores also writes the bulletin, which is what pads the names checked
  // below.
  g().bulletin_path = "TOPLIST";
  game::ReadScoreFile(g());
  FinishGame(1, 300);
  // The new entry goes to the end even though 300 would rank second.
  EXPECT_EQ(FileEntries(),
            (Entries{{kOld, "Low", 10}, {kOld, "High", 900}, {kToday, "Test Caller", 300}}));
  ASSERT_EQ(g().score_table.size(), 3u);
  // The bulletin pads the names in the table.
  EXPECT_EQ(g().score_table[0].name, "High                ");
  EXPECT_EQ(g().score_table[1].name, "Test Caller         ");
  EXPECT_EQ(g().score_table[2].name, "Low                 ");
}

TEST(RankScores, ExchangesNamesAndScoresInItsOwnOrder) {
  struct Case {
    std::vector<std::pair<std::string, int32_t>> in, out;
  };
  // The second case step by step: A(5) is exchanged with B(7), giving B A C D. From the second
  // place A ties with C and stays, then is exchanged with D(7), giving B D C A.
  const Case cases[] = {
      {{{"A", 5}, {"B", 5}, {"C", 7}}, {{"C", 7}, {"B", 5}, {"A", 5}}},
      // Not a stable sort: A ends up behind C.
      {{{"A", 5}, {"B", 7}, {"C", 5}, {"D", 7}}, {{"B", 7}, {"D", 7}, {"C", 5}, {"A", 5}}},
      {{{"A", 1}}, {{"A", 1}}},
  };
  for (const auto& c : cases) {
    std::vector<game::ScoreTableEntry> table;
    for (const auto& [name, score] : c.in) table.push_back({"d-" + name, name, score, ""});
    game::RankScores(table);
    ASSERT_EQ(table.size(), c.out.size());
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(table[i].name, c.out[i].first) << i;
      EXPECT_EQ(table[i].score, c.out[i].second) << i;
      // Only names and scores move, so after ranking a date may stand beside another player's
      // name.
      EXPECT_EQ(table[i].date, "d-" + c.in[i].first) << "dates stay in place";
    }
  }
}

TEST_F(ScoreFileTest, CreateScoreFileWritesOneEntryAndKeepsAnExistingFile) {
  game::CreateScoreFile(g());
  EXPECT_EQ(ReadBytes("VARN.SCR"), "\"12-22-2026\"\r\n\"Test Caller\"\r\n0\r\n");
  // Another node created the file and finished a game in the meantime.
  WriteBytes("VARN.SCR", FormatScoreFile({{kOld, "Other", 300}}));
  // Must leave the existing file alone, or the other node's finished game would be lost.
  game::CreateScoreFile(g());
  EXPECT_EQ(FileEntries(), (Entries{{kOld, "Other", 300}}));
}

TEST_F(ScoreFileTest, ScoreFileIsFoundInAnyCase) {
  WriteBytes("varn.scr", FormatScoreFile({{kOld, "Test Caller", 100}}));
  game::ReadScoreFile(g());
  EXPECT_EQ(g().caller_has_entry, "Y");
  FinishGame(1, 20);
  // The update goes back to the file that was found. A second file differing only in case would
  // split the scores between the two.
  EXPECT_FALSE(data_file_test::fs::exists("VARN.SCR"));
  EXPECT_EQ(ParseScoreFile(ReadBytes("varn.scr")), (Entries{{kToday, "Test Caller", 120}}));
}

TEST_F(ScoreFileTest, AMonthClosedDuringTheRunStillRecordsTheGame) {
  WriteBytes("VARN.SCR", FormatScoreFile({{kOld, "Test Caller", 100}}));
  game::ReadScoreFile(g());
  ASSERT_EQ(g().caller_has_entry, "Y");
  data_file_test::fs::remove("VARN.SCR");  // varnkill on the 1st
  game::ReadScoreFile(g());
  // A missing score file reads as an empty table, not as an error.
  EXPECT_TRUE(g().score_table.empty());
  FinishGame(1, 40);
  // The caller had an entry when the run began, but the old 100 went with the file: the result is
  // a new entry of 40, not 140.
  EXPECT_EQ(FileEntries(), (Entries{{kToday, "Test Caller", 40}}));
}

TEST_F(ScoreFileTest, AGameFinishedElsewhereMeanwhileIsKept) {
  WriteBytes("VARN.SCR", FormatScoreFile({{kOld, "Test Caller", 100}}));
  game::ReadScoreFile(g());
  // Another node adds a player while this caller plays.
  WriteBytes("VARN.SCR", FormatScoreFile({{kOld, "Test Caller", 100}, {kToday, "Newcomer", 70}}));
  FinishGame(1, 10);
  // The game is merged into the file as it stands now. Writing back the table read at the start
  // would drop Newcomer.
  EXPECT_EQ(FileEntries(), (Entries{{kToday, "Test Caller", 110}, {kToday, "Newcomer", 70}}));
}

TEST_F(ScoreFileTest, DamagedFileKeepsEveryIntactEntry) {
  // Intact entries around: a score line lost in the middle, a missing name, a missing
  // date, a stray number, blank lines, a name with quotes, a non-numeric score, an
  // entry cut short at the end and a DOS end-of-file mark.
  const std::string bytes =
      "\"12-01-2026\"\r\n\"Ann\"\r\n100\r\n"
      "\"12-02-2026\"\r\n\"Lost Score\"\r\n"
      "\"12-03-2026\"\r\n\"Bea\"\r\n200\r\n"
      "\"12-04-2026\"\r\n300\r\n"
      "\"No Date\"\r\n40\r\n"
      "77\r\n\r\n"
      "\"12-05-2026\"\r\n\"Cy \"Ace\" Dee\"\r\n500\r\n"
      "\"12-06-2026\"\r\n\"Dot\"\r\nlots\r\n"
      "\"12-07-2026\"\r\n\"Eve\"\r\n600\r\n"
      "\"12-08-2026\"\r\n\"Cut\"\r\n\x1a";
  // A name is what makes an entry: without a date it is kept with an empty one, and without a
  // usable score it gets 0. The date followed directly by 300 has no name and is dropped, as is
  // the stray 77. Each loss stays within its own entry, so Bea and Eve keep their scores.
  const Entries expected = {
      {"12-01-2026", "Ann", 100},
      {"12-02-2026", "Lost Score", 0},
      {"12-03-2026", "Bea", 200},
      {"", "No Date", 40},
      {"12-05-2026", "Cy \"Ace\" Dee", 500},
      {"12-06-2026", "Dot", 0},
      {"12-07-2026", "Eve", 600},
      {"12-08-2026", "Cut", 0},
  };
  EXPECT_EQ(ParseScoreFile(bytes), expected);

  WriteBytes("VARN.SCR", bytes);
  game::ReadScoreFile(g());
  EXPECT_EQ(g().score_table.size(), expected.size());
  FinishGame(1, 10);
  Entries after = expected;
  after.push_back({kToday, "Test Caller", 10});
  // Rewritten well-formed: read back it is the same list.
  EXPECT_EQ(ReadBytes("VARN.SCR"), FormatScoreFile(after));
}

TEST_F(ScoreFileTest, QuotedScoreIsRead) {
  // A quoted number in the score's place is still the score; taken for a date or name, it would
  // push the following entry out of step.
  EXPECT_EQ(
      ParseScoreFile("\"12-01-2026\"\r\n\"Ann\"\r\n\"150\"\r\n\"12-02-2026\"\r\n\"Bo\"\r\n5\r\n"),
      (Entries{{"12-01-2026", "Ann", 150}, {"12-02-2026", "Bo", 5}}));
}

TEST_F(ScoreFileTest, UnreadableScoreFileGoesToTheErrorTrap) {
  data_file_test::fs::create_directory("VARN.SCR");  // a directory cannot be read as a file
  EXPECT_THROW(game::ReadScoreFile(g()), door::ProgramEnd);
  EXPECT_NE(ReadBytes("LINTEL.ERR").find("2510"), std::string::npos) << ReadBytes("LINTEL.ERR");
}

TEST_F(ScoreFileTest, TwoNodesFinishingAtOnceLoseNothing) {
  constexpr int kGames = 40;
  WriteBytes("VARN.SCR", "");
  pid_t children[2];
  // The children inherit the temporary directory as their current one, so both work on the same
  // VARN.SCR.
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      int status = 0;
      try {
        // Each child builds its own door, so the two have nothing in common but the files.
        testing_support::TestDoor td({.remote = false, .auto_advance = false});
        game::GameDoor node(*td);
        node.bulletin_path = "TOPLIST";
        for (int k = 0; k < kGames; ++k) {
          // Every round finishes two games: one under the name both children update, and one under
          // a name that belongs to this child.
          for (const char* name : {"Shared", c == 0 ? "First" : "Second"}) {
            node.caller_name = name;
            node.game = {};
            node.game.pyramid_cleared[0] = "Y";
            node.game.game_score = 10;
            game::UpdateScores(node);
          }
        }
      } catch (...) {
        // Nothing may escape from the child, or it would carry on as a second copy of the test
        // program; the failure is handed to the parent as exit status 1.
        status = 1;
      }
      // Leaves at once, without returning into the test, whose teardown would delete the directory
      // while the other child still uses it, and without flushing output buffers copied from the
      // parent.
      _exit(status);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    // Both children must have ended before the file is read, otherwise the totals could still be
    // growing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  int32_t shared = 0, first = 0, second = 0;
  const Entries entries = FileEntries();
  // Both children may find no entry for Shared at the start, yet it must be added just once.
  EXPECT_EQ(entries.size(), 3u);
  for (const auto& e : entries) {
    if (e.name == "Shared") shared = e.score;
    if (e.name == "First") first = e.score;
    if (e.name == "Second") second = e.score;
  }
  // Two children with 40 games of 10 points make 800. Had one child overwritten the other's
  // update, at least 10 points would be missing here.
  EXPECT_EQ(shared, 2 * kGames * 10);
  EXPECT_EQ(first, kGames * 10);
  EXPECT_EQ(second, kGames * 10);
  // The last bulletin shows the final ranking.
  EXPECT_NE(ReadBytes("TOPLIST").find("Shared              " + std::string(20, ' ') +
                                      "\x1b[50;36m     800"),
            std::string::npos);
}

}  // namespace
