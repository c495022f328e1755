#pragma once
// The PCBoard drop files: PCBOARD.SYS (kind 1) and USERS.SYS (kind 2), with PCBOARD.DAT
// and the PCBoard user file beside them.
#include <string_view>

#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/dispatch.h"
#include "dropfile/drop_file_io.h"

namespace dropfile {

ReadOutcome ReadPcboardSys(CallerRecord& record, DropFileIo& io);
ReadOutcome ReadUsersSys(CallerRecord& record, DropFileIo& io);
WriteOutcome WritePcboardSys(const CallerRecord& record, DropFileIo& io,
                             const common::CivilTime& now);
WriteOutcome WriteUsersSys(const CallerRecord& record, DropFileIo& io,
                           const common::CivilTime& now);

// Finds PCBOARD.DAT (the PCBDAT environment setting, else beside the drop file) and sets
// carried.users_file_path from its line 29. kErrorTrap when it cannot be read or has
// fewer than 119 lines.
ReadOutcome FindUsersFile(CallerRecord& record, DropFileIo& io);

// The PCBOARD.SYS that goes with the configured drop file: the drop file itself for
// kind 1, the PCBOARD.SYS in the directory of USERS.SYS for kind 2.
std::string PcboardSysPath(const CallerRecord& record);

// PCBoard's day number of a YYMMDD date: the whole part of (year - 1900) * 365.25, plus
// the days before the month in a common year, plus the day (000101 -> 1, 010101 -> 366).
long DayNumber(std::string_view yymmdd);

// The line codes the PCBoard readers and writers hand to the error trap.
namespace pcboard_line {
inline constexpr int kPcboardSysMissing = 50;  // kind 1, the missing-file report
inline constexpr int kPcboardSysRead = 51;     // PCBOARD.SYS cannot be read
inline constexpr int kPcboardDat = 52;         // PCBOARD.DAT unreadable or short (62)
inline constexpr int kUserFileRead = 53;       // user file, or a bad user_record (63)
inline constexpr int kUsersSysRead = 54;       // USERS.SYS cannot be read or is short
inline constexpr int kWriteValue = 55;         // a value does not fit its field (5)
inline constexpr int kUserFileWrite = 56;
inline constexpr int kPcboardSysWrite = 57;
inline constexpr int kUsersSysWrite = 58;
}  // namespace pcboard_line

}  // namespace dropfile
