#pragma once
// The bounds of the league's packets and files. A packet past any of them is refused
// whole before anything of it is used; what this board sends is kept within them.
#include <cstddef>

namespace league {

// A packet's whole size, signature included: nothing larger is even read.
inline constexpr size_t kMaxPacketBytes = 2 * 1024 * 1024;
// Players in one board's standings or in the league table.
inline constexpr size_t kMaxEntries = 14000;
// Boards named in one league table.
inline constexpr size_t kMaxBoards = 4096;
// Lengths in bytes.
inline constexpr size_t kMaxPlayerName = 40;
inline constexpr size_t kMaxBoardName = 20;
inline constexpr size_t kMaxLeagueName = 40;
// How far ahead of this board's clock a sender's clock may be (time zones and a clock a
// little fast) before its packet counts as from the future.
inline constexpr int kFutureToleranceHours = 26;
// The league screen's list and the league bulletin.
inline constexpr size_t kScreenEntries = 14;
inline constexpr size_t kBulletinEntries = 100;

}  // namespace league
