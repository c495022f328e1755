#pragma once
// DOOR32.SYS: the drop file of BBSes that leave the caller's connection open in the door
// as an inherited descriptor and name it on line 2. Eleven lines, read only.
#include <optional>
#include <string_view>

#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/line_reading.h"

namespace dropfile {

inline constexpr int kDoor32SysLines = 11;
// The line code of its missing-file report.
inline constexpr int kDoor32SysLineCode = 35;

// The values of line 1, `comm_type`.
inline constexpr int kCommLocal = 0;
inline constexpr int kCommSerial = 1;
inline constexpr int kCommTelnet = 2;

// Lines: 1 comm type, 2 handle, 3 baud rate, 4 BBS name, 5 user record, 6 real name,
// 7 alias, 8 security level, 9 minutes left, 10 emulation, 11 node. A comm type that is
// no number (digits only) throws common::BasicError 5 with a text that names the line.
void ReadDoor32Sys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);

// The descriptor named by `comm_handle`: decimal digits only, within int range; nullopt
// for anything else (empty, signed, a fraction, trailing text), a bad handle.
std::optional<int> ParseCommHandle(std::string_view text);

}  // namespace dropfile
