// CHAIN.TXT: 29 lines, read only.
#include "common/basic_number.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

void ReadChainTxt(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  record.caller_name = lines[3];
  record.last_call_date = lines[8];
  record.security_level = lines.Long(11);
  if (lines[14].find('1') != std::string::npos) record.color_enabled = -1;
  record.minutes_allowed = common::ClampInteger(lines.Long(16) / 60);  // seconds
  record.baud_text = lines[20].find("KB") != std::string::npos ? "LOCAL" : lines[20];
  record.com_port = lines.Integer(21);
  record.uploads = lines.Long(27);
  record.downloads = lines.Long(29);

  record.node_number = 1;
  record.local_display = -1;
  // The file has no logon time: the caller's time in the door counts from now.
  SetLogonNow(record, now);
}

}  // namespace dropfile
