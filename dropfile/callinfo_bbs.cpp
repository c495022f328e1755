// CALLINFO.BBS: 36 lines, read and written back; the speed is stored as a code.
#include <array>
#include <utility>

#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

namespace {

// Speed code, speed text.
constexpr std::array<std::pair<const char*, const char*>, 6> kSpeedCodes{{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

// A code that is not in the table comes back as it is, so a line holding a plain speed text still
// works: "3" gives "9600", while "38400" stays "38400".
std::string SpeedOfCode(const std::string& code) {
  for (const auto& [c, speed] : kSpeedCodes) {
    if (code == c) return speed;
  }
  return code;
}

// The inverse of SpeedOfCode. The speed texts in the table all differ, so each table code survives
// a read and a write: "4" is read as "19200" and goes back as "4".
std::string CodeOfSpeed(const std::string& speed) {
  for (const auto& [c, s] : kSpeedCodes) {
    if (speed == s) return c;
  }
  return speed;
}

// "COM1" or "COM1:" .. "COM4:"; 0 for anything else.
int16_t PortOf(const std::string& line) {
  // The length is tested first, so the reads of line[4] here and line[3] below stay inside the
  // text.
  const bool form =
      (line.size() == 4 || (line.size() == 5 && line[4] == ':')) && line.compare(0, 3, "COM") == 0;
  if (form && line[3] >= '1' && line[3] <= '4') return static_cast<int16_t>(line[3] - '0');
  return 0;
}

}  // namespace

void ReadCallinfoBbs(CallerRecord& record, const DropLines& lines) {
  record.caller_name = lines[1];
  record.baud_text = SpeedOfCode(lines[2]);
  record.city = lines[3];
  record.security_level = lines.Long(4);
  record.minutes_allowed = lines.Integer(5);
  CarryText(record, lines, 6, 7);
  record.color_enabled = lines[6] == "COLOR" ? -1 : 0;
  record.user_record = lines.Integer(8);
  CarryText(record, lines, 10, 12);
  record.logon_time = common::Trim(LeftText(lines[11], 5));
  record.logon_minute = MinuteFromTimeText(record.logon_time);
  CarryLong(record, lines, 13, 16);
  CarryText(record, lines, 17, 21);
  std::string date = LeftText(lines[18], 8);
  for (char& c : date) {
    if (c == '/') c = '-';
  }
  record.last_call_date = date;
  record.times_on = lines.Integer(22);
  CarryInteger(record, lines, 23, 23);
  CarryText(record, lines, 24, 24);
  record.uploads = lines.Long(25);
  record.downloads = lines.Long(26);
  CarryText(record, lines, 27, 30);
  if (common::ToUpper(lines[28]) == "LOCAL") record.baud_text = "LOCAL";
  record.com_port = PortOf(lines[29]);
  if (record.com_port == 0) record.baud_text = "LOCAL";
  // Lines 31 to 36 are optional; an empty one sets nothing.
  if (!lines[31].empty()) record.locked_baud_text = lines[31];
  CarryText(record, lines, 32, 34);
  // This only switches the flag on; a line without "MNP" leaves the record's value as it was.
  if (lines[33].find("MNP") != std::string::npos) record.error_corrected = -1;
  // An empty line means node 1, and the next test raises a zero or negative number to 1 as well.
  record.node_number = lines[35].empty() ? int16_t{1} : lines.Integer(35);
  if (record.node_number < 1) record.node_number = 1;
  CarryText(record, lines, 36, 36);

  record.local_display = -1;
}

std::vector<std::string> CallinfoBbsLines(const CallerRecord& record) {
  OutLines out(record, kCallinfoBbsLines);
  out[1] = record.caller_name;
  out[2] = CodeOfSpeed(record.baud_text);
  out[3] = record.city;
  out[4] = common::BareNumber(record.security_level);
  out[5] = common::BareNumber(record.minutes_left);
  out[8] = common::BareNumber(record.user_record);
  out[9] = common::BareNumber(record.minutes_used);
  out[22] = common::BareNumber(record.times_on);
  out[25] = common::BareNumber(record.uploads);
  out[26] = common::BareNumber(record.downloads);
  out[31] = record.locked_baud_text;
  out[35] = common::BareNumber(record.node_number);
  return out.lines();
}

}  // namespace dropfile
