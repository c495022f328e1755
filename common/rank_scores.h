#pragma once
// The top list's ranking of the score file's entries, shared by the door (its top list
// and bulletin) and varnleague (the board's top list on the league's web page), so that
// both show the same order.
#include <cstdint>
#include <vector>

namespace common {

// The order the top list's exchange ranking leaves entries in: for i, then for j from i
// on, entries i and j exchange when entry i scores less than entry j. Element k is the
// index in `scores` of the entry that ends in place k. (The door exchanges only names
// and scores: what else an entry holds stays in its place.)
std::vector<uint32_t> ExchangeRankOrder(const std::vector<int32_t>& scores);

}  // namespace common
