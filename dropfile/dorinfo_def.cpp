// DORINFOx.DEF: 13 lines, read and written back; x, the node digit, is in the file name.
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

void ReadDorinfoDef(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  CarryText(record, lines, 1, 6);
  // Line 5 ("2400 BAUD,N,8,1") comes before line 4, so COM0 makes the run local.
  const size_t blank = lines[5].find(' ');
  if (blank != std::string::npos) record.baud_text = lines[5].substr(0, blank);
  const std::string& port = lines[4];
  if (port == "COM0") {
    record.com_port = 1;
    record.baud_text = "LOCAL";
  } else if (port == "COM1" || port == "COM2" || port == "COM3" || port == "COM4") {
    record.com_port = static_cast<int16_t>(port[3] - '0');
  } else {
    record.com_port = 1;
  }
  record.first_name = lines[7];
  record.last_name = lines[8];
  record.city = lines[9];
  CarryText(record, lines, 10, 10);
  record.color_enabled = lines[10] == "0" ? 0 : -1;
  record.security_level = lines.Long(11);
  record.minutes_allowed = lines.Integer(12);
  CarryText(record, lines, 13, 13);

  // Trimmed: an empty last-name line (WWIV's, which puts the alias on line 7) must not
  // leave a blank at the end of the name the game files know the caller by.
  record.caller_name = common::Trim(record.first_name + " " + record.last_name);
  const std::string name = RightText(record.dropfile_path, 12);
  record.node_number = name.size() >= 8 ? common::ToInteger(name.substr(7, 1)) : int16_t{0};
  if (record.node_number < 1) record.node_number = 1;
  record.locked_baud_text = record.baud_text;
  record.local_display = -1;
  record.times_on = 1;
  record.last_call_date = "01-01-80";
  SetLogonNow(record, now);
}

std::vector<std::string> DorinfoDefLines(const CallerRecord& record) {
  OutLines out(record, kDorinfoDefLines);
  if (record.local_mode == 1) out[4] = "COM0";
  out[7] = record.first_name;
  out[8] = record.last_name;
  out[9] = record.city;
  out[11] = common::NumberText(record.security_level);
  out[12] = common::NumberText(record.minutes_left);
  if (out[13].empty()) out.Truncate(12);
  return out.lines();
}

}  // namespace dropfile
