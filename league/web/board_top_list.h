#pragma once
// The board's own top list as its door shows it, from the entries of its score file
// VARN.SCR, for the league's web page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/score_file.h"

namespace league {

// The door's list: its best fourteen.
inline constexpr size_t kBoardTopListLength = 14;

struct TopListRow {
  std::string name;
  int32_t score = 0;
  bool operator==(const TopListRow&) const = default;
};

// As the door's list stands after a game: a score below 0 counts as 0, the entries are
// ranked by the door's own ranking (common::ExchangeRankOrder, whose order of equal
// scores is the door's), and the list ends after fourteen or before an entry without a
// name.
std::vector<TopListRow> BoardTopList(const std::vector<common::ScoreEntry>& entries);

}  // namespace league
