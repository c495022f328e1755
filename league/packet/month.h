#pragma once
// The league's months ("2026-12") and its time stamps ("2026-12-22 15:00:00"), and the
// seconds count that sequence numbers start from. Times are the board's local wall
// clock, as the game's dates are.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace league {

struct Month {
  int year = 0;
  int month = 0;  // 1..12
  auto operator<=>(const Month&) const = default;
};

std::optional<Month> ParseMonth(std::string_view text);  // "YYYY-MM"
std::string MonthText(Month m);                          // "2026-12"
Month MonthOf(const common::CivilTime& t);
// The month of a game date "MM-DD-YYYY"; nullopt for anything else.
std::optional<Month> MonthOfDate(std::string_view date);
Month NextMonth(Month m);
int DaysInMonth(Month m);
Month PreviousMonth(Month m);

// "YYYY-MM-DD HH:MM:SS", and back (nullopt unless a real moment in that form).
std::string StampText(const common::CivilTime& t);
std::optional<common::CivilTime> ParseStamp(std::string_view text);

// Seconds since 1970-01-01 00:00 of the wall-clock moment, and back.
int64_t EpochSeconds(const common::CivilTime& t);
common::CivilTime FromEpochSeconds(int64_t seconds);

// The highest sequence number a board takes at `now`: its clock's seconds and the
// future's tolerance (limits.h). Sequence numbers start from the sender's clock and go
// up by one a packet, a few packets an hour: a genuine one never runs far ahead of the
// clock, and a packet at this bound is overtaken by its sender's ordinary ones within
// the tolerance, so that none can freeze a board for good.
uint64_t SequenceBound(const common::CivilTime& now);

// True for a valid game date "MM-DD-YYYY" (a real day).
bool IsGameDate(std::string_view date);

}  // namespace league
