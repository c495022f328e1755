// USERINFO.DAT: 19 lines, read after the DOOR.SYS beside it; only USERINFO.DAT goes back.
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

// Reads USERINFO.DAT over a record that already holds other values, so fields not assigned here
// keep them. UserinfoDatLines puts four current fields over the carried lines.
void ReadUserinfoDat(CallerRecord& record, const DropLines& lines) {
  record.caller_name = lines[1];
  record.baud_text = lines[2];
  CarryText(record, lines, 3, 4);
  record.error_corrected = lines[5] == "Y" ? 1 : 0;
  CarryText(record, lines, 6, 6);
  record.logon_time = common::Trim(LeftText(lines[6], 5));
  record.logon_minute = MinuteFromTimeText(record.logon_time);
  CarryText(record, lines, 7, 7);
  record.minutes_allowed = lines.Integer(8);
  CarryText(record, lines, 9, 9);
  CarryInteger(record, lines, 10, 11);
  CarryText(record, lines, 12, 12);
  CarryInteger(record, lines, 13, 13);
  CarryText(record, lines, 14, 16);
  CarryLong(record, lines, 17, 18);
  CarryText(record, lines, 19, 19);
}

std::vector<std::string> UserinfoDatLines(const CallerRecord& record) {
  OutLines out(record, kUserinfoDatLines);
  out[1] = record.caller_name;
  out[2] = record.baud_text;
  out[5] = YesNo(record.error_corrected != 0);
  // The reader took the minutes allowed from this line; the minutes left replace them.
  out[8] = common::BareNumber(record.minutes_left);
  return out.lines();
}

}  // namespace dropfile
