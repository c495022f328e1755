// The on-screen top list: its frame, at most fourteen lines, and the stop at an unused
// (empty) entry.
#include <string>
#include <vector>

#include "door/door.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

class TopListTest : public data_file_test::DataFileTest {
 protected:
  void Show(const std::vector<std::pair<std::string, int32_t>>& ranked) {
    g().score_table.clear();
    for (const auto& [name, score] : ranked)
      g().score_table.push_back({"12-22-2026", name, score, ""});
    g().last_winner_name = "No Winner";
    g().last_winner_score_text = " 0";
    door().ReadCaller();
    door().Type("\r");
    try {
      game::ShowTopList(g());
    } catch (const door::ProgramEnd&) {
      ADD_FAILURE() << "ended: " << door().ReadCaller();
    }
  }
  // The text of a screen row from a column, blanks at the end removed.
  std::string At(int row, int col, size_t length) {
    return ScreenRow(row).substr(static_cast<size_t>(col - 1), length);
  }
};

TEST_F(TopListTest, FrameAndThreeEntries) {
  Show({{"Ann", 750}, {"Bob", 0}, {"Cy", -4}});
  EXPECT_EQ(At(1, 27, 21), "Varnok - Top Fourteen");
  EXPECT_EQ(At(2, 18, 46), std::string(46, '\xc4'));
  EXPECT_EQ(At(3, 23, 32), "Last months winner was No Winner");
  EXPECT_EQ(At(4, 26, 30), "with a score of  0     points!");
  EXPECT_EQ(At(6, 20, 6), "Player");
  EXPECT_EQ(At(6, 57, 5), "Score");
  EXPECT_EQ(At(7, 18, 46), std::string(46, '\xc4'));
  EXPECT_EQ(At(8, 20, 3), "Ann");
  EXPECT_EQ(At(8, 54, 8), "     750");
  EXPECT_EQ(At(9, 20, 3), "Bob");
  EXPECT_EQ(At(9, 54, 8), "       0");
  EXPECT_EQ(At(10, 20, 2), "Cy");
  EXPECT_EQ(At(10, 54, 8), "       0");  // shown as 0
  EXPECT_EQ(g().score_table[2].score, 0);
  EXPECT_EQ(At(11, 1, 80), std::string(80, ' '));
  // Names in light magenta at column 20 of the caller's screen.
  const std::string caller = door().ReadCaller();
  EXPECT_NE(caller.find("\x1b[8;20f\x1b[1;35;40mAnn\x1b[0m"), std::string::npos);
  EXPECT_NE(caller.find("\x1b[8;54f\x1b[1;35;40m     750\x1b[0m"), std::string::npos);
}

TEST_F(TopListTest, TwentyEntriesShowTheBestFourteen) {
  std::vector<std::pair<std::string, int32_t>> ranked;
  for (int i = 1; i <= 20; ++i) ranked.push_back({"Player " + std::to_string(i), 2000 - i});
  Show(ranked);
  for (int i = 1; i <= 14; ++i) {
    const std::string name = "Player " + std::to_string(i);
    EXPECT_EQ(At(7 + i, 20, name.size()), name) << i;
  }
  EXPECT_EQ(ScreenRow(22).find("Player"), std::string::npos);
  EXPECT_EQ(door().ReadCaller().find("Player 15"), std::string::npos);
}

TEST_F(TopListTest, NamesThatSortBelowZeroStayOnTheList) {
  // BBS handles often start with punctuation or a blank: they are players like any other.
  Show({{"Ann", 50}, {"-=Zed=-", 45}, {" Bob", 40}, {"!x", 35}, {"Cy", 30}});
  EXPECT_EQ(At(8, 20, 3), "Ann");
  EXPECT_EQ(At(9, 20, 7), "-=Zed=-");
  EXPECT_EQ(At(10, 20, 4), " Bob");
  EXPECT_EQ(At(11, 20, 2), "!x");
  EXPECT_EQ(At(12, 20, 2), "Cy");
}

TEST_F(TopListTest, AnEmptyNameEndsTheList) {
  Show({{"Ann", 50}, {"", 40}, {"Cy", 30}});
  EXPECT_EQ(At(8, 20, 3), "Ann");
  EXPECT_EQ(At(9, 1, 80), std::string(80, ' '));
  EXPECT_EQ(door().ReadCaller().find("Cy"), std::string::npos);
}

}  // namespace
