// Writing the PCBoard drop files back: the changed fields go into the record images the
// readers kept, every other byte as it was read. The user file is shared by every node,
// so only the caller's record is written, in place; PCBOARD.SYS and USERS.SYS are
// rewritten whole and atomically.
#include <optional>
#include <string>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/line_reading.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_record.h"

namespace dropfile {

namespace {

using namespace pcboard;
using Status = WriteOutcome::Status;

WriteOutcome Trap(int error_number, int line_code) {
  return {Status::kErrorTrap, error_number, line_code};
}

// Everything that would make a writer fail part-way is checked before the first byte
// is written: the images must be those a reader kept, and the byte fields must fit.
std::optional<WriteOutcome> CheckWritable(const CallerRecord& record, bool users_sys) {
  const CarriedValues& carried = record.carried;
  if (carried.pcboard_sys_image.size() != kPcboardSysSize ||
      carried.user_file_image.size() != kUserRecordSize ||
      (users_sys && carried.users_sys_image.size() != kUsersSysSize)) {
    return Trap(common::error::kIllegalFunctionCall, pcboard_line::kWriteValue);
  }
  if (record.user_record <= 0)
    return Trap(common::error::kBadRecordNumber, pcboard_line::kWriteValue);
  if (record.security_level < 0 || record.security_level > 255 || carried.page_length < 0 ||
      carried.page_length > 255) {
    return Trap(common::error::kIllegalFunctionCall, pcboard_line::kWriteValue);
  }
  return std::nullopt;
}

std::string UserFileRecord(const CallerRecord& record) {
  const CarriedValues& carried = record.carried;
  std::string image = carried.user_file_image;
  PutText(image, kUserCity, record.city);
  PutText(image, kUserBusinessPhone, carried.business_phone);
  PutText(image, kUserHomePhone, carried.home_phone);
  // The date last on goes back as it was read unless the caller's date changed: an odd
  // date that does not survive the MM-DD-YY round trip is not spoilt.
  if (DateLastOnText(Raw(image, kUserDateLastOn)) != record.last_call_date) {
    PutText(image, kUserDateLastOn, DateLastOnDigits(record.last_call_date));
  }
  PutText(image, kUserExpertMode, carried.expert_mode);
  PutText(image, kUserProtocol, carried.default_protocol);
  PutText(image, kUserLastScan, carried.last_scan_date);
  PutByte(image, kUserSecurity, static_cast<uint8_t>(record.security_level));
  PutInteger(image, kUserTimesOn, record.times_on);
  PutByte(image, kUserPageLength, static_cast<uint8_t>(carried.page_length));
  PutInteger(image, kUserUploads, record.uploads);
  PutInteger(image, kUserDownloads, record.downloads);
  PutText(image, kUserComment, carried.user_comment);
  PutText(image, kUserExpiration, carried.expiration_date);
  return image;
}

std::string PcboardSysRecord(const CallerRecord& record, bool kind1) {
  std::string image = record.carried.pcboard_sys_image;
  PutFlag(image, kSysDisplay, record.local_display);
  PutFlag(image, kSysPrinter, record.printer_on);
  PutFlag(image, kSysPageBell, record.page_bell_on);
  PutFlag(image, kSysCallerAlarm, record.caller_alarm_on);
  PutText(image, kSysSysopFlag, record.pcb_exit_flag.empty() ? " " : record.pcb_exit_flag);
  PutText(image, kSysGraphics, Raw(image, kSysGraphics) == "Y" ? "Y" : "N");
  PutInteger(image, kSysMinutesUsed, record.minutes_used);
  if (kind1) PutText(image, kSysField80, TrimmedText(image, kSysField80));
  PutInteger(image, kSysMinutesLeft, record.minutes_left);
  return image;
}

std::string UsersSysRecord(const CallerRecord& record, const common::CivilTime& now) {
  const CarriedValues& carried = record.carried;
  std::string image = carried.users_sys_image;
  PutByte(image, kUsersWritten, 1);
  PutText(image, kUsersTime, common::HourMinuteText(now) + " ");
  PutText(image, kUsersProtocol, carried.default_protocol);
  PutInteger(image, kUsersSecurity, record.security_level);
  PutByte(image, kUsersPageLength, static_cast<uint8_t>(carried.page_length));
  PutInteger(image, kUsersUploads, record.uploads);
  PutInteger(image, kUsersDownloads, record.downloads);
  PutInteger(image, kUsersElapsed,
             static_cast<long long>(carried.elapsed_minutes) + record.time_adjust);
  PutInteger(image, kUsersExpirationDay, DayNumber(carried.expiration_date));
  return image;
}

// Record 1 of a file rewritten whole: whatever follows the record stays as it is. A file
// longer than a drop file can be is not read whole: its record is written in place.
void RewriteFirstRecord(DropFileIo& io, const std::string& path, const std::string& record) {
  std::string bytes = io.Exists(path) ? io.Read(path, kMaxDropFileBytes + 1) : std::string();
  if (bytes.size() > kMaxDropFileBytes) {
    io.WriteAt(path, 0, record);
    return;
  }
  if (bytes.size() <= record.size()) {
    bytes = record;
  } else {
    bytes.replace(0, record.size(), record);
  }
  io.Write(path, bytes);
}

template <typename Step>
std::optional<WriteOutcome> Run(int line_code, Step step) {
  try {
    step();
  } catch (const common::BasicError& e) {
    return Trap(e.number(), line_code);
  }
  return std::nullopt;
}

std::optional<WriteOutcome> WriteUserFileRecord(const CallerRecord& record, DropFileIo& io) {
  return Run(pcboard_line::kUserFileWrite, [&] {
    const uint64_t offset = static_cast<uint64_t>(record.user_record - 1) * kUserRecordSize;
    io.WriteAt(record.carried.users_file_path, offset, UserFileRecord(record));
  });
}

std::optional<WriteOutcome> WritePcboardSysRecord(const CallerRecord& record, DropFileIo& io,
                                                  bool kind1) {
  return Run(pcboard_line::kPcboardSysWrite, [&] {
    RewriteFirstRecord(io, PcboardSysPath(record), PcboardSysRecord(record, kind1));
  });
}

}  // namespace

long DayNumber(std::string_view yymmdd) {
  static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  auto part = [&](size_t start) {
    return start < yymmdd.size() ? common::ToInteger(yymmdd.substr(start, 2)) : 0;
  };
  const long year = 1900 + part(0);
  const int month = part(2);
  const int day = part(4);
  const long base = (year * 36525 - 69397500) / 100;  // whole part of (year - 1900) * 365.25
  return base + day + (month >= 1 && month <= 12 ? kDaysBefore[month - 1] : 0);
}

WriteOutcome WritePcboardSys(const CallerRecord& record, DropFileIo& io, const common::CivilTime&) {
  if (const auto refused = CheckWritable(record, false)) return *refused;
  if (const auto failed = WriteUserFileRecord(record, io)) return *failed;
  if (const auto failed = WritePcboardSysRecord(record, io, true)) return *failed;
  return {};
}

WriteOutcome WriteUsersSys(const CallerRecord& record, DropFileIo& io,
                           const common::CivilTime& now) {
  if (const auto refused = CheckWritable(record, true)) return *refused;
  if (const auto failed = WriteUserFileRecord(record, io)) return *failed;
  if (const auto failed = WritePcboardSysRecord(record, io, false)) return *failed;
  if (const auto failed = Run(pcboard_line::kUsersSysWrite, [&] {
        RewriteFirstRecord(io, record.dropfile_path, UsersSysRecord(record, now));
      })) {
    return *failed;
  }
  return {};
}

}  // namespace dropfile
