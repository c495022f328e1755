/*
 * Formats a CivilTime as date and time text and counts seconds or minutes since midnight. The
 * short forms are joined from two-digit pieces, while DateText formats its fields in one call.
 */
#include "common/date_time.h"

#include <cstdio>

namespace common {

namespace {
std::string Two(int v) {
  char buf[16];
  // Keeps the last two digits: 2024 gives "24", 5 gives "05". A negative remainder loses its sign.
  std::snprintf(buf, sizeof buf, "%02d", v % 100 < 0 ? -(v % 100) : v % 100);
  return buf;
}
}  // namespace

std::string DateText(const CivilTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string ShortDateText(const CivilTime& t) {
  return Two(t.month) + "-" + Two(t.day) + "-" + Two(t.year);
}

std::string DateDigits(const CivilTime& t) {
  return Two(t.month) + Two(t.day) + Two(t.year);
}

std::string TimeText(const CivilTime& t) {
  return Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
}

std::string HourMinuteText(const CivilTime& t) {
  return Two(t.hour) + ":" + Two(t.minute);
}

int32_t SecondOfDay(const CivilTime& t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int MinuteOfDay(const CivilTime& t) {
  return t.hour * 60 + t.minute;
}

}  // namespace common
