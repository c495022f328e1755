// GTUSER.BBS: one line of blank-separated fields, read only.
#include <algorithm>
#include <array>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

namespace {

// The three ranges join into one falling scale from 62 to 1: '0' gives 62 and '9' 53, 'A' 52 and
// 'Z' 27, 'a' 26 and 'z' 1. Any other character gives 63.
int32_t SecurityOfLetter(unsigned char c) {
  if (c >= '0' && c <= '9') return 110 - c;
  if (c >= 'A' && c <= 'Z') return 117 - c;
  if (c >= 'a' && c <= 'z') return 123 - c;
  return 63;
}

}  // namespace

void ReadGtuserBbs(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  const std::string& line = lines[1];
  // Nine blank positions; each is searched after the one before, b7 two places after b6.
  std::array<size_t, 10> blank{};  // blank[k] is bk, 0-based
  size_t from = 0;
  for (int k = 1; k <= 9; ++k) {
    if (k > 1) from = blank[k - 1] + (k == 7 ? 2 : 1);
    blank[k] = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (blank[k] == std::string::npos) {
      throw common::BasicError(common::error::kIllegalFunctionCall,
                               "GTUSER.BBS line has fewer than nine fields");
    }
  }
  const auto field = [&](int k) {
    return common::Trim(std::string_view(line).substr(blank[k], blank[k + 1] - blank[k]));
  };

  record.security_level = SecurityOfLetter(static_cast<unsigned char>(line[0]));
  record.first_name = field(1);
  std::string last = field(2);
  std::replace(last.begin(), last.end(), ';', ' ');
  record.last_name = last;
  const std::string connection = field(4);
  const size_t comma = connection.find(',');
  if (comma != std::string::npos) {
    record.locked_baud_text = common::TrimLeft(connection.substr(0, comma));
    record.baud_text = common::TrimRight(connection.substr(comma + 1));
  } else {
    record.baud_text = connection;
  }
  if (connection.find("LOCAL") != std::string::npos) record.baud_text = "LOCAL";
  if (field(5) == "ANSI") record.color_enabled = -1;
  record.last_call_date = field(6);
  const int16_t a = common::ToInteger(field(7));
  const int16_t b = common::ToInteger(field(8));
  record.logon_time = RightText(line, 5);
  record.logon_minute = MinuteFromTimeText(record.logon_time);
  // Trimmed, as DORINFOx.DEF's: a missing part leaves no blank at either end.
  record.caller_name = common::Trim(record.first_name + " " + record.last_name);
  // No correction for midnight: the minutes since logon are taken as the clock gives them.
  const long long since_logon = common::MinuteOfDay(now) - record.logon_minute;
  record.minutes_allowed = common::ClampInteger(std::min(a, b) - since_logon);
  record.local_display = -1;
}

}  // namespace dropfile
