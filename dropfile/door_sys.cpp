// DOOR.SYS: 52 lines, read and written back.
#include "common/basic_number.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

namespace {

int16_t YesFlag(const std::string& line) {
  return line == "Y" ? -1 : 0;
}

// "COM1:".."COM4:", or the same without the colon (WWIV writes "COM1"), as the DORINFO
// and CALLINFO readers take it; 0 for anything else.
int16_t PortOf(const std::string& line) {
  const bool colon = line.size() == 5 && line[4] == ':';
  if ((line.size() == 4 || colon) && line.compare(0, 3, "COM") == 0 && line[3] >= '1' &&
      line[3] <= '4') {
    return static_cast<int16_t>(line[3] - '0');
  }
  return 0;
}

}  // namespace

void ReadDoorSys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  CarryText(record, lines, 1, 2);
  record.baud_text = lines[2];
  // The port is tested after the speed is taken: no port means a local run.
  record.com_port = PortOf(lines[1]);
  if (record.com_port == 0) record.baud_text = "LOCAL";
  CarryInteger(record, lines, 3, 3);
  record.node_number = lines.Integer(4);
  record.locked_baud_text = lines[5];
  record.local_display = YesFlag(lines[6]);
  record.printer_on = YesFlag(lines[7]);
  record.page_bell_on = YesFlag(lines[8]);
  record.caller_alarm_on = YesFlag(lines[9]);
  record.caller_name = lines[10];
  record.city = lines[11];
  CarryText(record, lines, 12, 14);
  record.security_level = lines.Long(15);
  record.times_on = lines.Integer(16);
  // MM/DD/YY to MM-DD-YY, by character position.
  const std::string& date = lines[17];
  record.last_call_date = date.substr(0, 2) + "-" + (date.size() > 3 ? date.substr(3, 2) : "") +
                          "-" + RightText(date, 2);
  CarryText(record, lines, 18, 18);
  record.minutes_allowed = lines.Integer(19);
  CarryText(record, lines, 20, 20);
  record.color_enabled = lines[20] == "GR" ? -1 : 0;
  CarryInteger(record, lines, 21, 21);
  CarryText(record, lines, 22, 25);
  record.user_record = lines.Integer(26);
  CarryText(record, lines, 27, 27);
  record.uploads = lines.Long(28);
  record.downloads = lines.Long(29);
  CarryLong(record, lines, 30, 31);
  CarryText(record, lines, 32, 37);
  record.error_corrected = lines[38] == "Y" ? 1 : 0;
  CarryText(record, lines, 39, 40);
  CarryInteger(record, lines, 41, 42);
  CarryText(record, lines, 43, 43);
  record.logon_time = lines[44];
  record.logon_minute = MinuteFromTimeText(record.logon_time);
  CarryText(record, lines, 45, 45);
  CarryInteger(record, lines, 46, 46);
  CarryLong(record, lines, 47, 49);
  CarryText(record, lines, 50, 50);
  CarryInteger(record, lines, 51, 52);
  record.carried.lines_read = lines.Count();

  if (record.logon_time.empty()) SetLogonNow(record, now);
}

std::vector<std::string> DoorSysLines(const CallerRecord& record) {
  OutLines out(record, kDoorSysLines);
  out[4] = common::BareNumber(record.node_number);
  out[5] = record.locked_baud_text;
  out[6] = YesNo(record.local_display == -1);
  out[7] = YesNo(record.printer_on == -1);
  out[8] = YesNo(record.page_bell_on == -1);
  out[9] = YesNo(record.caller_alarm_on == -1);
  out[10] = record.caller_name;
  out[11] = record.city;
  out[15] = common::BareNumber(record.security_level);
  out[16] = common::BareNumber(record.times_on);
  out[17] = record.last_call_date;
  out[19] = common::BareNumber(record.minutes_left);
  out[26] = common::BareNumber(record.user_record);
  out[28] = common::BareNumber(record.uploads);
  out[29] = common::BareNumber(record.downloads);
  out[38] = YesNo(record.error_corrected != 0);
  out[44] = record.logon_time;
  // A short DOOR.SYS (the older 31- to 33-line forms) comes back as short as it was. A
  // full file with an empty line 33 or 34 keeps its later lines: a file that went on past
  // line 34 is never cut, and otherwise the carried texts past the cut must be empty.
  const auto texts_empty_from = [&](int first) {
    for (int n : {33, 34, 35, 36, 37, 39, 40, 43, 45, 50}) {
      const auto found = record.carried.lines.find(n);
      if (n >= first && found != record.carried.lines.end() && !found->second.empty()) {
        return false;
      }
    }
    return true;
  };
  if (record.carried.lines_read > 34) {
    // The whole file goes back.
  } else if (texts_empty_from(33)) {
    out.Truncate(32);
  } else if (texts_empty_from(34)) {
    out.Truncate(33);
  }
  return out.lines();
}

}  // namespace dropfile
