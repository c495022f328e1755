// The top list's ranking: for i, then for j from i on, entries i and j exchange names and
// scores when entry i scores less than entry j. Equal scores never exchange, yet their
// order still changes on the way, and that order is what the top list and the bulletin
// show. Played exchange by exchange the ranking is quadratic (some fifty million steps
// for a month of ten thousand players, all while the score file's lock is held), so the
// order it ends in is worked out directly instead.
//
// Why this gives the same order. Pass i carries entry i to the right: whenever the
// carried entry meets a higher score, it is left in that place and the higher one is
// carried on; the last one carried (the first of the highest scores) ends at i. Seen
// from one score v, only the entries scoring v or more matter: the passes treat that
// subsequence exactly as they would treat it alone. Write it as V0 g1 V1 g2 ... gk Vk,
// where the g are the k entries scoring more than v and each V a run (perhaps empty) of
// entries scoring v. A pass removes one g; if the subsequence starts with a v entry,
// that entry is carried past the rest of V0 and left where g1 was. So every pass turns
// V0 into V0 rotated left by one (the first to the end) followed by V1, and the later
// runs keep their places between the g. After the k passes the v entries stand in that
// one run, and the passes that rank them take them in that order. The higher entries
// between two v entries count the rotations between them.
#include "common/rank_scores.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace common {

namespace {

// Counts marked places among 0..n-1 and finds the k-th unmarked one.
class PlaceCounter {
 public:
  explicit PlaceCounter(size_t n) : tree_(n + 1, 0) {}

  void Mark(size_t place) {
    for (size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) ++tree_[i];
  }
  void Unmark(size_t place) {
    for (size_t i = place + 1; i < tree_.size(); i += i & (~i + 1)) --tree_[i];
  }
  // Marked places before `place`.
  uint32_t Before(size_t place) const {
    uint32_t count = 0;
    for (size_t i = place; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }
  // The place of the k-th (from 0) marked place.
  size_t NthMarked(uint32_t k) const {
    size_t place = 0;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
      if (place + step < tree_.size() && tree_[place + step] <= k) {
        place += step;
        k -= tree_[place];
      }
    }
    return place;
  }

 private:
  std::vector<uint32_t> tree_;
};

// The order in which the m entries of one score end, given for each after the first how
// many higher entries stand between it and the one before (`between`), and how many
// stand after the last (`after`). The run is a ring read from a cursor: a higher entry
// moves the cursor one on, a v entry is put in just before the cursor. The insertions
// are placed from the last to the first, each on the free place it must take.
void OrderOfEqualScores(std::vector<uint32_t>& members, const std::vector<uint32_t>& between,
                        uint32_t after, PlaceCounter& free, std::vector<uint32_t>& out) {
  const size_t m = members.size();
  if (m == 1) {
    out.push_back(members[0]);
    return;
  }
  // where[t]: the index at which member t was put into the run of t members before it.
  std::vector<uint32_t> where(m, 0);
  uint64_t cursor = 0;
  for (size_t t = 1; t < m; ++t) {
    cursor = (cursor + between[t]) % t;
    where[t] = static_cast<uint32_t>(cursor);
    ++cursor;
  }
  cursor = (cursor + after) % m;

  for (size_t place = 0; place < m; ++place) free.Mark(place);
  std::vector<uint32_t> final_place(m);
  for (size_t t = m; t-- > 0;) {
    const size_t place = free.NthMarked(where[t]);
    final_place[place] = members[t];
    free.Unmark(place);
  }
  for (size_t k = 0; k < m; ++k) out.push_back(final_place[(cursor + k) % m]);
}

}  // namespace

std::vector<uint32_t> ExchangeRankOrder(const std::vector<int32_t>& scores) {
  const size_t n = scores.size();
  std::vector<uint32_t> order;
  order.reserve(n);
  if (n < 2) {
    if (n == 1) order.push_back(0);
    return order;
  }
  // Places by score, highest first, each score's places in file order.
  std::vector<uint32_t> by_score(n);
  std::iota(by_score.begin(), by_score.end(), 0u);
  std::stable_sort(by_score.begin(), by_score.end(),
                   [&](uint32_t a, uint32_t b) { return scores[a] > scores[b]; });

  PlaceCounter higher(n);  // places of the entries scoring more than the current score
  PlaceCounter free(n);    // scratch for OrderOfEqualScores, left all unmarked
  std::vector<uint32_t> members;
  std::vector<uint32_t> between;
  for (size_t first = 0; first < n;) {
    size_t last = first;
    while (last < n && scores[by_score[last]] == scores[by_score[first]]) ++last;
    members.assign(by_score.begin() + static_cast<ptrdiff_t>(first),
                   by_score.begin() + static_cast<ptrdiff_t>(last));
    between.assign(members.size(), 0);
    for (size_t t = 1; t < members.size(); ++t)
      between[t] = higher.Before(members[t]) - higher.Before(members[t - 1]);
    const uint32_t after = static_cast<uint32_t>(first) - higher.Before(members.back());
    OrderOfEqualScores(members, between, after, free, order);
    for (uint32_t place : members) higher.Mark(place);
    first = last;
  }
  return order;
}

}  // namespace common
