// RankScores gives exactly the order of the plain exchange ranking (for i, for j from i:
// exchange names and scores when entry i scores less than entry j), ties included, on
// many random tables with few distinct scores and on the extremes of a LONG.
#include <gtest/gtest.h>

#include <algorithm>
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

void ExpectSameOrderAsThePlainRanking(std::vector<game::ScoreTableEntry> table,
                                      const std::string& what) {
  std::vector<game::ScoreTableEntry> expected = table;
  ExchangeRanking(expected);
  game::RankScores(table);
  for (size_t i = 0; i < table.size(); ++i) {
    ASSERT_EQ(table[i].name, expected[i].name) << what << ", entry " << i;
    ASSERT_EQ(table[i].score, expected[i].score) << what << ", entry " << i;
    ASSERT_EQ(table[i].date, expected[i].date);  // dates and texts stay in place
    ASSERT_EQ(table[i].score_text, expected[i].score_text);
  }
}

std::vector<game::ScoreTableEntry> Table(const std::vector<int32_t>& scores) {
  std::vector<game::ScoreTableEntry> table;
  for (size_t i = 0; i < scores.size(); ++i)
    table.push_back({"date " + std::to_string(i), "name " + std::to_string(i), scores[i],
                     "text " + std::to_string(i)});
  return table;
}

TEST(RankScores, SameOrderAsThePlainExchangeRanking) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const int size = static_cast<int>(random() % 60);
    const int distinct = 1 + round % 9;  // few distinct scores: many ties
    std::vector<int32_t> scores;
    for (int i = 0; i < size; ++i) {
      int32_t score = static_cast<int32_t>(random() % distinct) - 2;
      if (round % 17 == 0) score = random() % 2 ? INT32_MIN : INT32_MAX;
      scores.push_back(score);
    }
    ExpectSameOrderAsThePlainRanking(Table(scores), "round " + std::to_string(round));
  }
}

// Long runs of equal scores far apart, with many higher scores between them, as a month
// of a few hundred players has (many at 0, a few clusters above).
TEST(RankScores, SameOrderOnLargeTablesWithClustersOfTies) {
  std::mt19937 random(1222);
  for (int round = 0; round < 60; ++round) {
    const int size = 200 + static_cast<int>(random() % 600);
    const int distinct = 1 + static_cast<int>(random() % (round % 3 == 0 ? 400 : 12));
    std::vector<int32_t> scores;
    for (int i = 0; i < size; ++i) {
      const bool zero = random() % 3 == 0;
      scores.push_back(zero ? 0 : 10 * static_cast<int32_t>(random() % distinct));
    }
    if (round % 5 == 0) std::sort(scores.begin(), scores.end());  // ascending: most work
    ExpectSameOrderAsThePlainRanking(Table(scores), "large round " + std::to_string(round));
  }
}

}  // namespace
