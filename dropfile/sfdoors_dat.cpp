// SFDOORS.DAT: 33 lines, read and written back.
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

// Moves caller data between the lines of SFDOORS.DAT and the record. PrepareSfdoorsDat has to run
// first, because ReadSfdoorsDat then replaces the logon time with the file's own. Lines without a
// record field are carried through the record, and SfdoorsDatLines overlays the current field
// values on them.
void PrepareSfdoorsDat(CallerRecord& record, const common::CivilTime& now) {
  record.local_display = -1;
  record.last_call_date = common::ShortDateText(now);
  SetLogonNow(record, now);
  record.times_on = 1;
}

void ReadSfdoorsDat(CallerRecord& record, const DropLines& lines) {
  record.user_record = lines.Integer(1);
  record.caller_name = lines[2];
  CarryText(record, lines, 3, 3);
  record.first_name = lines[4];
  record.baud_text = lines.Long(5) == 0 ? "LOCAL" : lines[5];
  record.com_port = lines.Integer(6);
  record.minutes_allowed = lines.Integer(7);
  CarryLong(record, lines, 8, 8);
  CarryText(record, lines, 9, 10);
  // Any other text leaves both fields as they were. The line itself is carried, so it goes back as
  // read whatever the fields hold later.
  if (common::ToUpper(lines[10]) == "TRUE") {
    record.ansi_enabled = -1;
    record.color_enabled = -1;
  }
  record.security_level = lines.Long(11);
  record.uploads = lines.Long(12);
  record.downloads = lines.Long(13);
  CarryInteger(record, lines, 14, 14);
  CarryLong(record, lines, 15, 16);
  // Line 15 is the logon time in seconds of the day; the logon minute stays as it was.
  const int32_t logon_second = lines.Long(15);
  // Whole hours, then the whole minutes of the remainder: 45000 gives 12 and 1800 / 60 = 30, so
  // "12:30".
  record.logon_time =
      common::BareNumber(logon_second / 3600) + ":" + common::BareNumber(logon_second % 3600 / 60);
  CarryText(record, lines, 17, 20);
  if (common::ToUpper(lines[21]) == "TRUE") record.error_corrected = -1;
  CarryText(record, lines, 22, 23);
  record.node_number = lines.Integer(24);
  CarryLong(record, lines, 25, 30);
  CarryText(record, lines, 31, 31);
  record.city = lines[32];
  CarryText(record, lines, 33, 33);
}

std::vector<std::string> SfdoorsDatLines(const CallerRecord& record) {
  OutLines out(record, kSfdoorsDatLines);
  out[1] = common::BareNumber(record.user_record);
  out[2] = record.caller_name;
  out[4] = record.first_name;
  out[5] = record.baud_text == "LOCAL" ? "0" : record.baud_text;
  out[6] = common::BareNumber(record.com_port);
  out[7] = common::BareNumber(record.minutes_left);
  out[11] = common::BareNumber(record.security_level);
  out[12] = common::BareNumber(record.uploads);
  out[13] = common::BareNumber(record.downloads);
  out[21] = record.error_corrected != 0 ? "TRUE" : "FALSE";
  out[24] = common::BareNumber(record.node_number);
  out[32] = record.city;
  // An empty last line is dropped, so the file then ends after the city.
  if (out[33].empty()) out.Truncate(32);
  return out.lines();
}

}  // namespace dropfile
