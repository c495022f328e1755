#include "league/web/board_top_list.h"

#include <algorithm>

#include "common/rank_scores.h"

namespace league {

std::vector<TopListRow> BoardTopList(const std::vector<common::ScoreEntry>& entries) {
  std::vector<int32_t> scores(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) scores[i] = std::max<int32_t>(entries[i].score, 0);
  const std::vector<uint32_t> order = common::ExchangeRankOrder(scores);
  std::vector<TopListRow> list;
  for (const uint32_t place : order) {
    const std::string& name = entries[place].name;
    // The door shows its first entry whatever it holds, and stops at an unused one.
    if (!list.empty() && name.empty()) break;
    list.push_back({name, scores[place]});
    if (list.size() == kBoardTopListLength) break;
  }
  return list;
}

}  // namespace league
