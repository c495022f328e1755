// RankScores gives exactly the order of the plain exchange ranking (for i, for j from i:
// exchange names and scores when entry i scores less than entry j), ties included, on
// many random tables with few distinct scores and on the extremes of a LONG.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/data_files.h"

namespace {

void ExchangeRanking(std::vector<game::ScoreTableEntry>& table) {
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i; j < table.size(); ++j)
      if (table[i].score < table[j].score) {
        std::swap(table[i].name, table[j].name);
        std::swap(table[i].score, table[j].score);
      }
}

TEST(RankScores, SameOrderAsThePlainExchangeRanking) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const int size = static_cast<int>(random() % 60);
    const int distinct = 1 + round % 9;  // few distinct scores: many ties
    std::vector<game::ScoreTableEntry> table;
    for (int i = 0; i < size; ++i) {
      int32_t score = static_cast<int32_t>(random() % distinct) - 2;
      if (round % 17 == 0) score = random() % 2 ? INT32_MIN : INT32_MAX;
      table.push_back({"date " + std::to_string(i), "name " + std::to_string(i), score,
                       "text " + std::to_string(i)});
    }
    std::vector<game::ScoreTableEntry> expected = table;
    ExchangeRanking(expected);
    game::RankScores(table);
    for (int i = 0; i < size; ++i) {
      ASSERT_EQ(table[i].name, expected[i].name) << "round " << round << ", entry " << i;
      ASSERT_EQ(table[i].score, expected[i].score) << "round " << round << ", entry " << i;
      ASSERT_EQ(table[i].date, expected[i].date);  // dates and texts stay in place
      ASSERT_EQ(table[i].score_text, expected[i].score_text);
    }
  }
}

}  // namespace
