#pragma once
// The league's ranking: the best score first; equal scores in the order of the player's
// name (byte by byte), then of the board's address. TopEntries keeps the best `limit` of
// any number of entries offered one at a time, in memory for `limit` entries only, so a
// hub ranks a thousand boards of a thousand players each without holding them all.
#include <cstddef>
#include <string_view>
#include <vector>

#include "league/packet/packet.h"

namespace league {

bool RanksBefore(const TableEntry& a, const TableEntry& b);

class TopEntries {
 public:
  explicit TopEntries(size_t limit) : limit_(limit) {}
  void Offer(int32_t score, std::string_view date, const Address& board, std::string_view name);
  // The entries kept, ranked; the keeper is empty afterwards.
  std::vector<TableEntry> TakeRanked();
  size_t offered() const { return offered_; }

 private:
  size_t limit_;
  size_t offered_ = 0;
  std::vector<TableEntry> heap_;  // the worst kept entry at the front
};

}  // namespace league
