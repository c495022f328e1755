// DOOR32.SYS: 11 lines, read only. Hosts differ: line 10 is a number or a word, line 3
// may be 0, line 5 may be 0, lines may carry trailing blanks or be missing.
#include "dropfile/door32_sys.h"

#include <charconv>
#include <string>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"

namespace dropfile {

namespace {

// Line 10: 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 MAX graphics, or the name of one.
bool EmulationIsAnsi(const std::string& line) {
  if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
    const int16_t number = common::ToInteger(line);
    return number >= 1 && number <= 4;
  }
  const std::string word = common::ToUpper(line);
  return word == "ANSI" || word == "AVATAR" || word == "RIP";
}

// Line 1 says whether there is a caller on the handle at all: a line that is no number
// (a word, an empty line, a file cut before it) cannot be read as "local", which would
// leave a caller on the handle unanswered.
int16_t CommType(const std::string& line) {
  if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
    std::string shown = common::WithoutControlBytes(line.substr(0, 20));
    if (line.size() > shown.size()) shown += "...";
    throw common::BasicError(
        common::error::kIllegalFunctionCall,
        "DOOR32.SYS line 1, the comm type, is not a number: \"" + shown + "\"");
  }
  return common::ToInteger(line);
}

}  // namespace

void ReadDoor32Sys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now) {
  record.comm_type = CommType(lines[1]);
  record.comm_handle = lines[2];
  // The comm type decides: a host that writes speed 0 for a telnet caller still has a
  // caller on the handle.
  record.baud_text = record.comm_type == kCommLocal ? "LOCAL" : lines[3];
  // Line 3 as written, also for comm type 0: with FD the caller is on standard I/O
  // whatever the comm type says, and the speed is then this one.
  record.locked_baud_text = lines[3];
  record.com_port = 0;  // the line is the handle, not a COM port
  record.user_record = lines.Integer(5);
  // Line 7 is the alias; a host that leaves the real name empty still names the caller.
  record.caller_name = lines[6].empty() ? lines[7] : lines[6];
  record.security_level = lines.Long(8);
  record.minutes_allowed = lines.Integer(9);
  if (EmulationIsAnsi(lines[10])) {
    record.ansi_enabled = -1;
    record.color_enabled = -1;
  }
  record.node_number = lines.Integer(11);

  record.local_display = -1;
  record.times_on = 1;
  record.last_call_date = "01-01-80";
  // The file has no logon time: the caller's time in the door counts from now.
  SetLogonNow(record, now);
}

std::optional<int> ParseCommHandle(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  int handle = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), handle);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return handle;
}

}  // namespace dropfile
