#pragma once
// Local wall-clock moments and the date and time texts the system writes.
#include <cstdint>
#include <string>

namespace common {

struct CivilTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int microsecond = 0;  // below the second; the roll's seed uses it
  bool operator==(const CivilTime&) const = default;
};

std::string DateText(const CivilTime& t);        // "MM-DD-YYYY"
std::string ShortDateText(const CivilTime& t);   // "MM-DD-YY"
std::string DateDigits(const CivilTime& t);      // "MMDDYY"
std::string TimeText(const CivilTime& t);        // "HH:MM:SS"
std::string HourMinuteText(const CivilTime& t);  // "HH:MM"
int32_t SecondOfDay(const CivilTime& t);         // hour * 3600 + minute * 60 + second
int MinuteOfDay(const CivilTime& t);             // hour * 60 + minute

}  // namespace common
