// TRIBBS.SYS: 18 lines, read and written back. Lines keep their blanks except those the
// reader trims by name.
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

// Fills the record from TRIBBS.SYS and builds the lines that go back. ReadTribbsSys takes some
// lines into fields, carries the others, and then sets the fields it does not take from the file.
// TribbsSysLines starts from the carried lines and replaces those that have a field.
void ReadTribbsSys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  record.user_record = lines.Integer(1);
  record.caller_name = lines[2];
  const size_t blank = record.caller_name.find(' ');
  // A name of one word leaves the first name as it was; "Ann Lee" gives "Ann".
  if (blank != std::string::npos) record.first_name = record.caller_name.substr(0, blank);
  CarryText(record, lines, 3, 3);
  record.security_level = lines.Long(4);
  record.carried.lines[5] = common::Trim(lines[5]);
  record.ansi_enabled = common::Trim(lines[6]) == "Y" ? -1 : 0;
  record.minutes_allowed = lines.Integer(7);
  CarryText(record, lines, 8, 8);
  record.city = lines[9];
  CarryText(record, lines, 10, 10);
  record.node_number = lines.Integer(11);
  record.com_port = lines.Integer(12);
  record.baud_text = lines[13] == "0" ? "LOCAL" : lines[13];
  record.locked_baud_text = lines[14] == "0" ? record.baud_text : lines[14];
  CarryText(record, lines, 15, 15);
  record.error_corrected = common::Trim(lines[16]) == "Y" ? -1 : 0;
  CarryText(record, lines, 17, 17);
  record.carried.lines[18] = common::Trim(lines[18]);  // the sysop's name

  record.local_display = -1;
  record.times_on = 1;
  record.last_call_date = "01-01-80";
  SetLogonNow(record, now);
}

std::vector<std::string> TribbsSysLines(const CallerRecord& record) {
  OutLines out(record, kTribbsSysLines);
  out[1] = common::BareNumber(record.user_record);
  out[2] = record.caller_name;
  out[4] = common::BareNumber(record.security_level);
  // Only -1, the value the reader stores for "Y", counts as on here.
  out[6] = YesNo(record.ansi_enabled == -1);
  out[7] = common::BareNumber(record.minutes_left);
  out[9] = record.city;
  out[11] = common::BareNumber(record.node_number);
  out[12] = common::BareNumber(record.com_port);
  out[13] = record.baud_text == "LOCAL" ? "0" : record.baud_text;
  out[14] = record.locked_baud_text == "LOCAL" ? "0" : record.locked_baud_text;
  out[16] = YesNo(record.error_corrected != 0);
  return out.lines();
}

}  // namespace dropfile
