// Reading the PCBoard drop files: PCBOARD.SYS, PCBOARD.DAT's line 29, the caller's record
// of the user file and, for kind 2, USERS.SYS. Each record image is kept whole for the
// write-back.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/basic_error.h"
#include "common/text.h"
#include "dropfile/line_reading.h"
#include "dropfile/pcboard.h"
#include "dropfile/pcboard_record.h"

namespace dropfile {

namespace {

using namespace pcboard;
using Status = ReadOutcome::Status;

ReadOutcome Trap(int error_number, int line_code) {
  return {Status::kErrorTrap, error_number, line_code};
}

std::string Without(const std::string& text, size_t tail) {
  return text.substr(0, text.size() - std::min(tail, text.size()));
}

// Steps 2 to 4 of both readers: PCBOARD.SYS record 1, the silent end on an empty
// connect speed, then the fields. The full name is read for kind 1 only.
ReadOutcome ReadPcboardSysRecord(CallerRecord& record, DropFileIo& io, const std::string& path,
                                 bool full_name) {
  std::string image;
  try {
    image = io.ReadAt(path, 0, kPcboardSysSize);
  } catch (const common::BasicError& e) {
    return Trap(e.number(), pcboard_line::kPcboardSysRead);
  }
  if (image.size() < kPcboardSysSize) return {Status::kPcboardSysShort};
  record.carried.pcboard_sys_image = image;

  record.baud_text = common::ToUpper(TrimmedText(image, kSysConnectSpeed));
  record.locked_baud_text = TrimmedText(image, kSysPortSpeed);
  if (record.baud_text.empty()) return {Status::kSilentEnd};

  record.local_display = Flag(image, kSysDisplay);
  record.printer_on = Flag(image, kSysPrinter);
  record.page_bell_on = Flag(image, kSysPageBell);
  record.caller_alarm_on = Flag(image, kSysCallerAlarm);
  record.pcb_exit_flag = TrimmedText(image, kSysSysopFlag);
  record.error_corrected = Flag(image, kSysErrorCorrected) != 0 ? 1 : 0;
  record.color_enabled = Raw(image, kSysGraphics) == "Y" ? -1 : 0;
  record.user_record = Integer(image, kSysUserRecord);
  record.first_name = TrimmedText(image, kSysFirstName);
  record.logon_minute = Integer(image, kSysLogonMinute);
  record.logon_time = std::string(Raw(image, kSysLogonTime));
  if (full_name) record.caller_name = TrimmedText(image, kSysFullName);
  record.minutes_allowed = Integer(image, kSysMinutesLeft);
  record.node_number = Byte(image, kSysNode);
  const char port = image[kSysComPort.offset];
  record.com_port = static_cast<int16_t>(port >= '0' && port <= '9' ? port - '0' : 0);
  return {};
}

// The caller's 400-byte record of the shared user file; only that record is read.
ReadOutcome ReadUserFileRecord(CallerRecord& record, DropFileIo& io) {
  if (record.user_record <= 0)
    return Trap(common::error::kBadRecordNumber, pcboard_line::kUserFileRead);
  std::string image;
  try {
    const uint64_t offset = static_cast<uint64_t>(record.user_record - 1) * kUserRecordSize;
    image = io.ReadAt(record.carried.users_file_path, offset, kUserRecordSize);
  } catch (const common::BasicError& e) {
    return Trap(e.number(), pcboard_line::kUserFileRead);
  }
  // A record number past the end of the file is a bad record number; a record cut short
  // by the end of the file is input past its end.
  if (image.empty()) return Trap(common::error::kBadRecordNumber, pcboard_line::kUserFileRead);
  if (image.size() < kUserRecordSize) {
    return Trap(common::error::kInputPastEnd, pcboard_line::kUserFileRead);
  }
  record.carried.user_file_image = image;
  record.last_call_date = DateLastOnText(Raw(image, kUserDateLastOn));
  record.carried.last_scan_date = std::string(Raw(image, kUserLastScan));
  record.carried.expiration_date = std::string(Raw(image, kUserExpiration));
  return {};
}

// The caller's own values from the user-file record (kind 1; kind 2 takes them from
// USERS.SYS).
void DecodeUserFileCaller(CallerRecord& record) {
  const std::string& image = record.carried.user_file_image;
  CarriedValues& carried = record.carried;
  record.city = TrimmedText(image, kUserCity);
  carried.business_phone = TrimmedText(image, kUserBusinessPhone);
  carried.home_phone = TrimmedText(image, kUserHomePhone);
  carried.expert_mode = std::string(Raw(image, kUserExpertMode));
  carried.default_protocol = std::string(Raw(image, kUserProtocol));
  record.security_level = Byte(image, kUserSecurity);
  record.times_on = Integer(image, kUserTimesOn);
  carried.page_length = Byte(image, kUserPageLength);
  record.uploads = Integer(image, kUserUploads);
  record.downloads = Integer(image, kUserDownloads);
  carried.user_comment = std::string(Raw(image, kUserComment));
}

ReadOutcome ReadUsersSysRecord(CallerRecord& record, DropFileIo& io) {
  std::string image;
  try {
    image = io.ReadAt(record.dropfile_path, 0, kUsersSysSize);
  } catch (const common::BasicError& e) {
    return Trap(e.number(), pcboard_line::kUsersSysRead);
  }
  if (image.size() < kUsersSysSize) {
    return Trap(common::error::kInputPastEnd, pcboard_line::kUsersSysRead);
  }
  CarriedValues& carried = record.carried;
  carried.users_sys_image = image;
  record.caller_name = ZeroPaddedText(image, kUsersName);
  record.city = ZeroPaddedText(image, kUsersCity);
  // The phones are zero-padded like every USERS.SYS text; a zero byte must not travel
  // into the blank-padded user file.
  carried.business_phone = ZeroPaddedText(image, kUsersBusinessPhone);
  carried.home_phone = ZeroPaddedText(image, kUsersHomePhone);
  carried.expert_mode = Byte(image, kUsersExpertMode) == 1 ? "Y" : "N";
  carried.default_protocol = std::string(Raw(image, kUsersProtocol));
  record.security_level = Integer(image, kUsersSecurity);
  record.times_on = Integer(image, kUsersTimesOn);
  carried.page_length = Byte(image, kUsersPageLength);
  record.uploads = Integer(image, kUsersUploads);
  record.downloads = Integer(image, kUsersDownloads);
  carried.user_comment = ZeroPaddedText(image, kUsersComment);
  carried.elapsed_minutes = Integer(image, kUsersElapsed);
  return {};
}

}  // namespace

std::string PcboardSysPath(const CallerRecord& record) {
  if (record.dropfile_kind == static_cast<int>(DropFileKind::UsersSys)) {
    return Without(record.dropfile_path, 9) + "PCBOARD.SYS";
  }
  return record.dropfile_path;
}

ReadOutcome FindUsersFile(CallerRecord& record, DropFileIo& io) {
  std::string dat_path = io.Env("PCBDAT");
  if (dat_path.empty()) {
    if (record.dropfile_kind == static_cast<int>(DropFileKind::UsersSys)) {
      dat_path = Without(record.dropfile_path, 9) + "PCBOARD.DAT";
    } else {
      dat_path = Without(common::Trim(record.dropfile_path), 3) + "DAT";
    }
  }
  try {
    const DropLines lines = ReadDropLines(io, dat_path, kPcboardDatLines, false);
    if (lines.Count() < kPcboardDatLines) {
      return Trap(common::error::kInputPastEnd, pcboard_line::kPcboardDat);
    }
    record.carried.users_file_path = lines[kPcboardDatUserFileLine];  // untrimmed
    ReadOutcome outcome;
    if (lines.cut()) outcome.cut_path = dat_path;
    return outcome;
  } catch (const common::BasicError& e) {
    return Trap(e.number(), pcboard_line::kPcboardDat);
  }
}

// A reader's outcome once every file was read: a cut PCBOARD.DAT is told too.
ReadOutcome Done(const ReadOutcome& outcome, const ReadOutcome& users_file) {
  if (outcome.status != Status::kOk || !outcome.cut_path.empty()) return outcome;
  ReadOutcome done = outcome;
  done.cut_path = users_file.cut_path;
  return done;
}

ReadOutcome ReadPcboardSys(CallerRecord& record, DropFileIo& io) {
  record.dropfile_kind = static_cast<int16_t>(DropFileKind::PcboardSys);
  const ReadOutcome exists =
      CheckDropFileExists(io, record.dropfile_path, pcboard_line::kPcboardSysMissing);
  if (exists.status != Status::kOk) return exists;

  ReadOutcome outcome = ReadPcboardSysRecord(record, io, record.dropfile_path, true);
  if (outcome.status != Status::kOk) return outcome;
  const ReadOutcome users_file = FindUsersFile(record, io);
  if (users_file.status != Status::kOk) return users_file;
  outcome = ReadUserFileRecord(record, io);
  if (outcome.status != Status::kOk) return outcome;
  DecodeUserFileCaller(record);
  return Done({}, users_file);
}

ReadOutcome ReadUsersSys(CallerRecord& record, DropFileIo& io) {
  record.dropfile_kind = static_cast<int16_t>(DropFileKind::UsersSys);
  const std::string pcboard_sys = PcboardSysPath(record);
  // A PCBOARD.SYS that is not there is as unusable as a short one; it is not created.
  if (!io.Exists(pcboard_sys)) return {Status::kPcboardSysShort};

  ReadOutcome outcome = ReadPcboardSysRecord(record, io, pcboard_sys, false);
  if (outcome.status != Status::kOk) return outcome;
  const ReadOutcome users_file = FindUsersFile(record, io);
  if (users_file.status != Status::kOk) return users_file;
  outcome = ReadUserFileRecord(record, io);
  if (outcome.status != Status::kOk) return outcome;
  return Done(ReadUsersSysRecord(record, io), users_file);
}

}  // namespace dropfile
