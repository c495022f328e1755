/*
 * Converts months, stamps and game dates between text and numbers, and wall-clock moments to a
 * count of seconds and back. The text readers take fixed positions through Digits and leave its -1
 * to the range checks that follow. Stamps and game dates share IsRealDay, which rests on
 * DaysInMonth and so on the platform's day count. SequenceBound builds on EpochSeconds. Nothing
 * here keeps state.
 */
#include "league/packet/month.h"

#include <algorithm>
#include <cstdio>

#include "common/score_file.h"
#include "league/files/limits.h"
#include "platform/os/civil_days.h"

namespace league {

namespace {

// The number of `width` digits at `text[at]`, or -1.
int Digits(std::string_view text, size_t at, size_t width) {
  if (at + width > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A -1 from Digits fails these comparisons, so callers may pass its results unchecked. The month
// is checked before DaysInMonth, which needs one from 1 to 12.
bool IsRealDay(int year, int month, int day) {
  if (year < 1980 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= DaysInMonth({year, month});
}

}  // namespace

std::optional<Month> ParseMonth(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  // The year needs no upper check: four digits reach 9999 at most.
  if (year < 1980 || month < 1 || month > 12) return std::nullopt;
  return Month{year, month};
}

std::string MonthText(Month m) {
  char text[16];
  // The remainders bound the length of each number, so the text always fits the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d", m.year % 10000, m.month % 100);
  return text;
}

Month MonthOf(const common::CivilTime& t) {
  return {t.year, t.month};
}

std::optional<Month> MonthOfDate(std::string_view date) {
  if (!IsGameDate(date)) return std::nullopt;
  return Month{Digits(date, 6, 4), Digits(date, 0, 2)};
}

Month NextMonth(Month m) {
  return m.month == 12 ? Month{m.year + 1, 1} : Month{m.year, m.month + 1};
}

int DaysInMonth(Month m) {
  // The distance between two firsts of a month covers leap years without a table: for 2028-02 it
  // runs from 2028-02-01 to 2028-03-01, 29 days.
  const Month next = NextMonth(m);
  return static_cast<int>(platform::DaysFromCivil(next.year, next.month, 1) -
                          platform::DaysFromCivil(m.year, m.month, 1));
}

Month PreviousMonth(Month m) {
  return m.month == 1 ? Month{m.year - 1, 12} : Month{m.year, m.month - 1};
}

std::string StampText(const common::CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

std::optional<common::CivilTime> ParseStamp(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  common::CivilTime t;
  t.year = Digits(text, 0, 4);
  t.month = Digits(text, 5, 2);
  t.day = Digits(text, 8, 2);
  t.hour = Digits(text, 11, 2);
  t.minute = Digits(text, 14, 2);
  t.second = Digits(text, 17, 2);
  if (!IsRealDay(t.year, t.month, t.day) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  return t;
}

int64_t EpochSeconds(const common::CivilTime& t) {
  return platform::DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
         t.second;
}

common::CivilTime FromEpochSeconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division rounds toward zero, so moments before 1970 need a correction: -1 gives day 0 and rest
  // -1, which become day -1 and rest 86399, 23:59:59 of the day before.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  common::CivilTime t;
  platform::CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

uint64_t SequenceBound(const common::CivilTime& now) {
  // A clock set before 1970 counts negative seconds, which the cast would turn into an enormous
  // bound; the floor of 1 prevents that.
  return static_cast<uint64_t>(std::max<int64_t>(EpochSeconds(now), 1)) +
         uint64_t{kFutureToleranceHours} * 3600;
}

bool IsGameDate(std::string_view date) {
  return common::IsDateText(date) &&
         IsRealDay(Digits(date, 6, 4), Digits(date, 0, 2), Digits(date, 3, 2));
}

}  // namespace league
