/*
 * Defines the league's ranking order and keeps the best entries of a long stream in a heap of
 * bounded size. Offer everything first, then call TakeRanked, which empties the heap.
 */
#include "league/packet/merge.h"

#include <algorithm>

namespace league {

namespace {

// a ranks before b, on the fields themselves (no entry needs to be made to compare).
bool Before(int32_t a_score, std::string_view a_name, const Address& a_board, int32_t b_score,
            std::string_view b_name, const Address& b_board) {
  if (a_score != b_score) return a_score > b_score;
  if (a_name != b_name) return a_name < b_name;
  return a_board < b_board;
}

}  // namespace

bool RanksBefore(const TableEntry& a, const TableEntry& b) {
  return Before(a.score, a.name, a.board, b.score, b.name, b.board);
}

void TopEntries::Offer(int32_t score, std::string_view date, const Address& board,
                       std::string_view name) {
  ++offered_;
  if (limit_ == 0) return;
  if (heap_.size() == limit_) {
    // RanksBefore serves as the heap's "less than", which puts the worst entry in front: with a
    // limit of 2 and scores 50 and 30 kept, 40 pushes out 30, and 20 is dropped without building
    // an entry.
    const TableEntry& worst = heap_.front();
    if (!Before(score, name, board, worst.score, worst.name, worst.board)) return;
    std::pop_heap(heap_.begin(), heap_.end(), RanksBefore);
    heap_.pop_back();
  }
  heap_.push_back({score, std::string(date), board, std::string(name)});
  std::push_heap(heap_.begin(), heap_.end(), RanksBefore);
}

std::vector<TableEntry> TopEntries::TakeRanked() {
  // Ascending in that order means best first.
  std::sort_heap(heap_.begin(), heap_.end(), RanksBefore);
  std::vector<TableEntry> ranked = std::move(heap_);
  heap_.clear();
  return ranked;
}

}  // namespace league
