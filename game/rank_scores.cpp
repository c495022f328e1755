// The top list's ranking, in the order common::ExchangeRankOrder works out.
#include <cstdint>
#include <string>
#include <vector>

#include "common/rank_scores.h"
#include "game/data_files.h"

namespace game {

void RankScores(std::vector<ScoreTableEntry>& table) {
  const size_t n = table.size();
  std::vector<int32_t> scores(n);
  for (size_t i = 0; i < n; ++i) scores[i] = table[i].score;
  const std::vector<uint32_t> order = common::ExchangeRankOrder(scores);
  // Only names and scores change places; dates and score texts stay where they were.
  std::vector<std::string> names(n);
  for (size_t i = 0; i < n; ++i) names[i] = std::move(table[order[i]].name);
  for (size_t i = 0; i < n; ++i) {
    table[i].name = std::move(names[i]);
    table[i].score = scores[order[i]];
  }
}

}  // namespace game
