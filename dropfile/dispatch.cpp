#include "dropfile/dispatch.h"

#include <optional>
#include <string_view>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "dropfile/alias.h"
#include "dropfile/door32_sys.h"
#include "dropfile/line_reading.h"
#include "dropfile/pcboard.h"
#include "dropfile/text_drop_files.h"

namespace dropfile {

namespace {

// Line codes of the readers' missing-file reports.
constexpr int kCallinfoCode = 20;
constexpr int kDoorSysCode = 30;
constexpr int kDorinfoCode = 40;
constexpr int kGtuserCode = 45;
constexpr int kTribbsCode = 73;
constexpr int kUserinfoCode = 75;
constexpr int kSfdoorsCode = 120;
constexpr int kChainCode = 130;

// The size test must come first: the sizes are unsigned, so for a text shorter than the tail the
// subtraction would wrap to a huge position and substr would throw.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

ReadOutcome Ok() {
  return {};
}

// Checks the file, reads its lines and hands them to `apply`; a failed read becomes the
// error trap with the reader's line code.
template <typename Apply>
ReadOutcome ReadTextFile(CallerRecord& record, DropFileIo& io, int line_code, int count, bool trim,
                         Apply apply) {
  const ReadOutcome exists = CheckDropFileExists(io, record.dropfile_path, line_code);
  if (exists.status != ReadOutcome::Status::kOk) return exists;
  ReadOutcome outcome;
  std::optional<DropLines> lines;
  try {
    lines.emplace(ReadDropLines(io, record.dropfile_path, count, trim));
  } catch (const common::BasicError& e) {
    return {ReadOutcome::Status::kErrorTrap, e.number(), line_code, {}, e.what()};
  }
  if (lines->cut()) outcome.cut_path = record.dropfile_path;
  try {
    apply(*lines);
  } catch (const common::BasicError& e) {
    // The reader's own report of a line it cannot use says which.
    return {ReadOutcome::Status::kErrorTrap, e.number(), line_code, {}, {}, e.what()};
  }
  ReadAlias(record, *lines);
  return outcome;
}

// WriteDropFile later switches on this value. The callers set it before the file is read, so it
// stands even when the read fails.
void SetKind(CallerRecord& record, DropFileKind kind) {
  record.dropfile_kind = static_cast<int16_t>(kind);
}

// Used for DOOR.SYS itself and as the first half of the USERINFO.DAT pair, so a missing companion
// DOOR.SYS is reported with code 30, not 75.
ReadOutcome RunDoorSys(CallerRecord& record, DropFileIo& io, const common::CivilTime& now) {
  SetKind(record, DropFileKind::DoorSys);
  return ReadTextFile(record, io, kDoorSysCode, kDoorSysLines, true,
                      [&](const DropLines& lines) { ReadDoorSys(record, lines, now); });
}

// Reads two files into one record: first the DOOR.SYS in the same directory, then USERINFO.DAT,
// whose reader runs second and so has the last word on any field both set.
ReadOutcome RunUserinfoPair(CallerRecord& record, DropFileIo& io, const common::CivilTime& now) {
  const std::string userinfo_path = record.dropfile_path;
  // "USERINFO.DAT" has 12 characters, so "C:\BBS\USERINFO.DAT" gives "C:\BBS\DOOR.SYS". The
  // subtraction relies on ReadByKind calling this only for paths with that ending.
  record.dropfile_path = userinfo_path.substr(0, userinfo_path.size() - 12) + "DOOR.SYS";
  const ReadOutcome door_sys = RunDoorSys(record, io, now);
  // Put back before the status is tested, so the record names USERINFO.DAT on the failing way out
  // too, and the write at exit goes to that file.
  record.dropfile_path = userinfo_path;
  if (door_sys.status != ReadOutcome::Status::kOk) return door_sys;
  // Only USERINFO.DAT is written back; the DOOR.SYS lines are not carried.
  record.carried.lines.clear();
  // RunDoorSys has left the kind at DoorSys; without this line the exit would write DOOR.SYS lines
  // into USERINFO.DAT.
  SetKind(record, DropFileKind::UserinfoDat);
  ReadOutcome userinfo =
      ReadTextFile(record, io, kUserinfoCode, kUserinfoDatLines, true,
                   [&](const DropLines& lines) { ReadUserinfoDat(record, lines); });
  // The outcome has room for one path; if both files were cut, USERINFO.DAT is the one named.
  if (userinfo.cut_path.empty()) userinfo.cut_path = door_sys.cut_path;
  return userinfo;
}

ReadOutcome RunGtuser(CallerRecord& record, DropFileIo& io, const ConfigLineSource& config,
                      const common::CivilTime& now) {
  // GTUSER.BBS names neither port nor node: configuration lines 5 and 6 do.
  if (config) {
    if (const auto line5 = config()) {
      record.com_port = common::ToInteger(common::Trim(*line5));
      if (const auto line6 = config()) record.node_number = common::ToInteger(common::Trim(*line6));
    }
  }
  // Port and node fall back to 1 when the configuration gave zero or a negative number, or gave
  // nothing and the record held no positive value.
  if (record.com_port <= 0) record.com_port = 1;
  if (record.node_number <= 0) record.node_number = 1;
  SetKind(record, DropFileKind::GtuserBbs);
  return ReadTextFile(record, io, kGtuserCode, kGtuserBbsLines, true,
                      [&](const DropLines& lines) { ReadGtuserBbs(record, lines, now); });
}

ReadOutcome RunPcboard(ReadOutcome (*reader)(CallerRecord&, DropFileIo&), CallerRecord& record,
                       DropFileIo& io, int line_code) {
  try {
    return reader(record, io);
  } catch (const common::BasicError& e) {
    return {ReadOutcome::Status::kErrorTrap, e.number(), line_code, {}, e.what()};
  }
}

template <typename Writer>
WriteOutcome WriteLines(const CallerRecord& record, DropFileIo& io, Writer lines_of) {
  try {
    io.Write(record.dropfile_path, common::JoinCrLf(lines_of(record)));
  } catch (const common::BasicError& e) {
    return {WriteOutcome::Status::kErrorTrap, e.number(), kWriteBackLineCode, e.what()};
  }
  return {};
}

template <typename Writer>
WriteOutcome RunPcboardWriter(Writer writer, const CallerRecord& record, DropFileIo& io,
                              const common::CivilTime& now) {
  try {
    return writer(record, io, now);
  } catch (const common::BasicError& e) {
    return {WriteOutcome::Status::kErrorTrap, e.number(), kWriteBackLineCode, e.what()};
  }
}

}  // namespace

// Matching is on the upper-cased path, so case does not matter. Only the end counts, so any
// directory in front is accepted.
int DropFileKindForPath(const std::string& path) {
  const std::string upper = common::ToUpper(path);
  // The tests in their order; the first that holds decides.
  if (EndsWith(upper, "PCBOARD.SYS")) return static_cast<int>(DropFileKind::PcboardSys);
  if (EndsWith(upper, "USERS.SYS")) return static_cast<int>(DropFileKind::UsersSys);
  if (EndsWith(upper, "DOOR.SYS")) return static_cast<int>(DropFileKind::DoorSys);
  if (EndsWith(upper, "CALLINFO.BBS")) return static_cast<int>(DropFileKind::CallinfoBbs);
  if (EndsWith(upper, "CHAIN.TXT")) return static_cast<int>(DropFileKind::ChainTxt);
  // A DORINFO name varies in its node digit, so the word is looked for within the last 12
  // characters, the length of "DORINFO1.DEF". A shorter path is searched whole, which also keeps
  // the subtraction from wrapping.
  const std::string_view last12 =
      std::string_view(upper).substr(upper.size() > 12 ? upper.size() - 12 : 0);
  if (last12.find("DORINFO") != std::string_view::npos) {
    return static_cast<int>(DropFileKind::DorinfoDef);
  }
  if (EndsWith(upper, "SFDOORS.DAT")) return static_cast<int>(DropFileKind::SfdoorsDat);
  if (EndsWith(upper, "USERINFO.DAT")) return static_cast<int>(DropFileKind::UserinfoDat);
  if (EndsWith(upper, "GTUSER.BBS")) return static_cast<int>(DropFileKind::GtuserBbs);
  if (EndsWith(upper, "TRIBBS.SYS")) return static_cast<int>(DropFileKind::TribbsSys);
  if (EndsWith(upper, "DOOR32.SYS")) return static_cast<int>(DropFileKind::Door32Sys);
  return 0;
}

ReadOutcome CheckDropFileExists(DropFileIo& io, const std::string& path, int line_code) {
  if (io.Exists(path)) return Ok();
  return {ReadOutcome::Status::kMissingFile, common::error::kFileNotFound, line_code, {}, path};
}

namespace {

// The caller's names, as they go into the game's files and onto other screens.
void CleanNames(CallerRecord& record) {
  for (std::string* text :
       {&record.caller_name, &record.first_name, &record.last_name, &record.alias})
    *text = common::WithoutControlBytes(*text);
}

// A path that matches nothing gives 0, which no case takes, so control falls out of the switch to
// the configuration error at the end.
ReadOutcome ReadByKind(CallerRecord& record, DropFileIo& io, const ConfigLineSource& config,
                       const common::CivilTime& now) {
  switch (static_cast<DropFileKind>(DropFileKindForPath(record.dropfile_path))) {
    case DropFileKind::PcboardSys:
      return RunPcboard(&ReadPcboardSys, record, io, 50);
    case DropFileKind::UsersSys:
      return RunPcboard(&ReadUsersSys, record, io, 50);
    case DropFileKind::DoorSys:
      return RunDoorSys(record, io, now);
    case DropFileKind::CallinfoBbs:
      SetKind(record, DropFileKind::CallinfoBbs);
      return ReadTextFile(record, io, kCallinfoCode, kCallinfoBbsLines, true,
                          [&](const DropLines& lines) { ReadCallinfoBbs(record, lines); });
    case DropFileKind::ChainTxt:
      SetKind(record, DropFileKind::ChainTxt);
      return ReadTextFile(record, io, kChainCode, kChainTxtLines, true,
                          [&](const DropLines& lines) { ReadChainTxt(record, lines, now); });
    case DropFileKind::DorinfoDef:
      SetKind(record, DropFileKind::DorinfoDef);
      return ReadTextFile(record, io, kDorinfoCode, kDorinfoDefLines, true,
                          [&](const DropLines& lines) { ReadDorinfoDef(record, lines, now); });
    case DropFileKind::SfdoorsDat:
      SetKind(record, DropFileKind::SfdoorsDat);
      // Runs before the file is looked for, so its effect on the record is there even when
      // SFDOORS.DAT turns out to be missing.
      PrepareSfdoorsDat(record, now);
      return ReadTextFile(record, io, kSfdoorsCode, kSfdoorsDatLines, true,
                          [&](const DropLines& lines) { ReadSfdoorsDat(record, lines); });
    case DropFileKind::UserinfoDat:
      return RunUserinfoPair(record, io, now);
    case DropFileKind::GtuserBbs:
      return RunGtuser(record, io, config, now);
    case DropFileKind::TribbsSys:
      SetKind(record, DropFileKind::TribbsSys);
      // TRIBBS.SYS lines keep their blanks; the reader trims the lines it names.
      return ReadTextFile(record, io, kTribbsCode, kTribbsSysLines, false,
                          [&](const DropLines& lines) { ReadTribbsSys(record, lines, now); });
    case DropFileKind::Door32Sys:
      SetKind(record, DropFileKind::Door32Sys);
      return ReadTextFile(record, io, kDoor32SysLineCode, kDoor32SysLines, true,
                          [&](const DropLines& lines) { ReadDoor32Sys(record, lines, now); });
  }
  return {ReadOutcome::Status::kConfigurationError, 0, 0};
}

}  // namespace

ReadOutcome ReadDropFile(CallerRecord& record, DropFileIo& io, const ConfigLineSource& config,
                         const common::CivilTime& now) {
  // Cleaning happens once here, after whichever reader ran, so a new reader gets it without a call
  // of its own.
  const ReadOutcome outcome = ReadByKind(record, io, config, now);
  if (outcome.status == ReadOutcome::Status::kOk) CleanNames(record);
  return outcome;
}

// A successful outcome does not prove that a file was written: the read-only kinds return it too,
// without touching the DropFileIo.
WriteOutcome WriteDropFile(const CallerRecord& record, DropFileIo& io,
                           const common::CivilTime& now) {
  switch (static_cast<DropFileKind>(record.dropfile_kind)) {
    case DropFileKind::PcboardSys:
      return RunPcboardWriter(&WritePcboardSys, record, io, now);
    case DropFileKind::UsersSys:
      return RunPcboardWriter(&WriteUsersSys, record, io, now);
    case DropFileKind::DoorSys:
      return WriteLines(record, io, &DoorSysLines);
    case DropFileKind::CallinfoBbs:
      return WriteLines(record, io, &CallinfoBbsLines);
    case DropFileKind::ChainTxt:
    case DropFileKind::GtuserBbs:
    case DropFileKind::Door32Sys:
      return {};  // read only
    case DropFileKind::DorinfoDef:
      return WriteLines(record, io, &DorinfoDefLines);
    case DropFileKind::SfdoorsDat:
      return WriteLines(record, io, &SfdoorsDatLines);
    case DropFileKind::UserinfoDat:
      return WriteLines(record, io, &UserinfoDatLines);
    case DropFileKind::TribbsSys:
      return WriteLines(record, io, &TribbsSysLines);
  }
  return {WriteOutcome::Status::kUnknownKind, 0, 0};
}

}  // namespace dropfile
