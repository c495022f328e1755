/*
 * Counts each year from 1 March, so the leap day falls last and month lengths follow one formula,
 * and works in 400-year eras of 146097 days.
 */
#pragma once
// Days since 1970-01-01 in the proleptic Gregorian calendar, both ways (the
// era-based conversion: exact across month, year and century ends).
#include <cstdint>

namespace platform {

constexpr int64_t DaysFromCivil(int year, int month, int day) {
  const int64_t y = int64_t{year} - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                          // [0, 399]
  const int64_t mp = (month + 9) % 12;                        // March = 0
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
  // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01, era is 4 and doe
  // 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

constexpr void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  const int64_t z = days + 719468;
  // Division truncates toward zero, so negatives are shifted to round down: z = -1 gives era -1
  // and doe 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;  // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                       // [0, 11]
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace platform
