// The date and time texts the system writes, and the second and minute of the day.
#include <gtest/gtest.h>

#include "common/date_time.h"

namespace {

using common::CivilTime;

TEST(DateTimeText, Formats) {
  // Month, minute and hour differ in width on purpose: 2 and 5 must be padded to 02 and 05, while
  // 21 stays as it is.
  const CivilTime t{1993, 2, 14, 21, 5, 10, 0};
  EXPECT_EQ(common::DateText(t), "02-14-1993");
  EXPECT_EQ(common::ShortDateText(t), "02-14-93");
  EXPECT_EQ(common::DateDigits(t), "021493");
  EXPECT_EQ(common::TimeText(t), "21:05:10");
  EXPECT_EQ(common::HourMinuteText(t), "21:05");
}

TEST(DateTimeText, TwoDigitYearAcrossTheCentury) {
  // The fields not given are zero. The year 2000 must give two digits, 00, not a single 0 or 100.
  EXPECT_EQ(common::ShortDateText(CivilTime{2000, 1, 1}), "01-01-00");
  EXPECT_EQ(common::DateDigits(CivilTime{2026, 12, 22}), "122226");
  EXPECT_EQ(common::DateText(CivilTime{2026, 12, 22}), "12-22-2026");
}

TEST(DateTimeText, MidnightAndLastSecond) {
  const CivilTime midnight{2026, 3, 1, 0, 0, 0};
  EXPECT_EQ(common::TimeText(midnight), "00:00:00");
  EXPECT_EQ(common::SecondOfDay(midnight), 0);
  EXPECT_EQ(common::MinuteOfDay(midnight), 0);
  const CivilTime last{2026, 3, 1, 23, 59, 59};
  // 23 * 3600 + 59 * 60 + 59 = 86399, and 23 * 60 + 59 = 1439.
  EXPECT_EQ(common::SecondOfDay(last), 86399);
  EXPECT_EQ(common::MinuteOfDay(last), 1439);
}

}  // namespace
