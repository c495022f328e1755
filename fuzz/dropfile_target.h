#pragma once
// Every drop-file reader through ReadDropFile over files in memory, then the write-back.
//
// Input: kind byte (which of the eleven readers), flag byte, five bytes of the current
// date and time, two bytes of minutes used (when flag 8 is set), then the files cut
// apart by "\n--8<--\n":
//   PCBOARD.SYS:  PCBOARD.SYS, PCBOARD.DAT, the user file (at PCBOARD.DAT's line 29)
//   USERS.SYS:    USERS.SYS, PCBOARD.DAT, the user file, PCBOARD.SYS
//   USERINFO.DAT: USERINFO.DAT, DOOR.SYS
//   GTUSER.BBS:   GTUSER.BBS, the configuration lines after line 4
//   the others:   the drop file
// A missing file is a missing file. Flags: 1 PCBOARD.DAT found through PCBDAT, 2 every
// write fails, 4 lower-case drop-file name, 8 the framework's time fields set.
//
// Checked: nothing crashes; a write-back after a good read succeeds unless writes fail,
// and reading what was written and writing it again gives the same files; the read-only
// kinds write nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/basic_error.h"
#include "common/text.h"
#include "dropfile/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "support/memory_drop_file_io.h"

namespace varnok_fuzz::dropfile_target {

using dropfile::ReadOutcome;
using dropfile::WriteOutcome;
using testing_support::MemoryDropFileIo;
using varnok_fuzz::Check;

constexpr std::array<const char*, 11> kNames = {
    "PCBOARD.SYS", "USERS.SYS",    "DOOR.SYS",   "CALLINFO.BBS", "CHAIN.TXT", "DORINFO1.DEF",
    "SFDOORS.DAT", "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS",   "DOOR32.SYS"};
constexpr const char* kDir = "/bbs/";
constexpr const char* kAltDat = "/alt/PCBOARD.DAT";

struct Case {
  MemoryDropFileIo io;
  std::string path;
  std::vector<std::string> config;
  common::CivilTime now;
  int kind = 0;
  bool set_times = false;
  int16_t minutes_used = 0;
};

inline void Put(MemoryDropFileIo& io, const std::vector<std::string>& files, size_t index,
                const std::string& path) {
  if (index < files.size()) io.files[path] = files[index];
}

// Line 29 of PCBOARD.DAT as the reader finds it, so that the user file is where it looks.
inline std::optional<std::string> UserFilePath(const std::string& dat) {
  const std::vector<std::string> lines = common::SplitLines(dat.substr(0, dat.find('\x1a')));
  if (lines.size() < 29) return std::nullopt;
  return lines[28];
}

inline Case Build(varnok_fuzz::FuzzInput& in) {
  Case c;
  c.kind = in.Byte() % kNames.size();
  const uint8_t flags = in.Byte();
  c.now = {1980 + in.Byte() % 120,
           1 + in.Byte() % 12,
           1 + in.Byte() % 28,
           in.Byte() % 24,
           in.Byte() % 60,
           0,
           0};
  c.set_times = (flags & 8) != 0;
  c.minutes_used = static_cast<int16_t>(in.Byte() | (in.Byte() << 8));
  std::string name = kNames[c.kind];
  if ((flags & 4) != 0) name = common::ToLower(name);
  c.path = std::string(kDir) + name;
  const std::vector<std::string> files = in.Files();
  Put(c.io, files, 0, c.path);
  const std::string dir(kDir);
  if (c.kind <= 1) {
    const std::string dat = (flags & 1) != 0 ? kAltDat : dir + "PCBOARD.DAT";
    if ((flags & 1) != 0) c.io.env["PCBDAT"] = kAltDat;
    Put(c.io, files, 1, dat);
    if (files.size() > 2) {
      if (const auto user_file = UserFilePath(files[1])) c.io.files[*user_file] = files[2];
    }
    if (c.kind == 1) Put(c.io, files, 3, dir + "PCBOARD.SYS");
  } else if (c.kind == 7) {
    Put(c.io, files, 1, dir + "DOOR.SYS");
  } else if (c.kind == 8 && files.size() > 1) {
    c.config = common::SplitLines(files[1]);
  }
  if ((flags & 2) != 0) {
    for (const auto& [path, bytes] : c.io.files) c.io.failing_writes.insert(path);
  }
  return c;
}

inline ReadOutcome Read(dropfile::CallerRecord& record, MemoryDropFileIo& io,
                        const std::string& path, const std::vector<std::string>& config,
                        const common::CivilTime& now) {
  record.dropfile_path = path;
  size_t next = 0;
  const dropfile::ConfigLineSource lines = [&]() -> std::optional<std::string> {
    if (next >= config.size()) return std::nullopt;
    return config[next++];
  };
  return dropfile::ReadDropFile(record, io, lines, now);
}

// What the framework does to the record between start-up and exit.
inline void RunTheClock(dropfile::CallerRecord& record, const Case& c) {
  if (!c.set_times) return;
  record.minutes_used = c.minutes_used;
  record.minutes_left = static_cast<int16_t>(record.minutes_allowed - c.minutes_used);
  record.time_adjust = static_cast<int16_t>(c.minutes_used / 7);
}

// Reads the files as written back and writes them back once more, with the same time
// fields as the first run.
inline MemoryDropFileIo WriteBackAgain(const Case& c, const ::dropfile::CallerRecord& first,
                                       const MemoryDropFileIo& files) {
  MemoryDropFileIo io = files;
  ::dropfile::CallerRecord record;
  const ReadOutcome read = Read(record, io, c.path, c.config, c.now);
  Check(read.status == ReadOutcome::Status::kOk, "a written-back drop file does not read");
  record.minutes_used = first.minutes_used;
  record.minutes_left = first.minutes_left;
  // USERS.SYS already holds the run's adjustment in its elapsed minutes.
  record.time_adjust = 0;
  Check(::dropfile::WriteDropFile(record, io, c.now).status == WriteOutcome::Status::kOk,
        "second write-back failed");
  return io;
}

inline void BlankDoorSysDate(MemoryDropFileIo& io, const std::string& path) {
  std::vector<std::string> lines = common::SplitLines(io.files[path]);
  if (lines.size() >= 17) lines[16].clear();
  io.files[path] = common::JoinCrLf(lines);
}

// The first line that differs in each file that differs, for the report.
inline void ShowDifference(const MemoryDropFileIo& first, const MemoryDropFileIo& second) {
  for (const auto& [path, bytes] : first.files) {
    const auto other = second.files.find(path);
    if (other == second.files.end() || other->second == bytes) continue;
    size_t at = 0;
    while (at < bytes.size() && at < other->second.size() && bytes[at] == other->second[at]) ++at;
    std::fprintf(stderr, "%s: first difference at byte %zu of %zu/%zu\n", path.c_str(), at,
                 bytes.size(), other->second.size());
    const auto a = common::SplitLines(bytes);
    const auto b = common::SplitLines(other->second);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string x = i < a.size() ? a[i] : "<none>";
      const std::string y = i < b.size() ? b[i] : "<none>";
      if (x != y) {
        std::fprintf(stderr, "%s line %zu: first \"%s\", then \"%s\"\n", path.c_str(), i + 1,
                     x.c_str(), y.c_str());
        break;
      }
    }
  }
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  Case c = Build(in);

  dropfile::CallerRecord record;
  const ReadOutcome read = Read(record, c.io, c.path, c.config, c.now);
  if (read.status != ReadOutcome::Status::kOk) return;
  RunTheClock(record, c);

  const WriteOutcome written = dropfile::WriteDropFile(record, c.io, c.now);
  if (!c.io.failing_writes.empty()) return;
  // The user file keeps the security level and page length in one byte each: a USERS.SYS
  // value that does not fit is refused before anything is written (illegal function call).
  const bool byte_fields_fit = record.security_level >= 0 && record.security_level <= 255 &&
                               record.carried.page_length >= 0 && record.carried.page_length <= 255;
  if (!byte_fields_fit && dropfile::IsPcboardKind(record.dropfile_kind)) {
    Check(written.status == WriteOutcome::Status::kErrorTrap && written.error_number == 5,
          "a value too big for its byte was not refused");
    Check(c.io.writes.empty(), "a refused write-back wrote something");
    return;
  }
  const int kind = record.dropfile_kind;
  if (kind == static_cast<int>(dropfile::DropFileKind::ChainTxt) ||
      kind == static_cast<int>(dropfile::DropFileKind::GtuserBbs) ||
      kind == static_cast<int>(dropfile::DropFileKind::Door32Sys)) {
    Check(written.status == WriteOutcome::Status::kOk && c.io.writes.empty(),
          "a read-only drop file was written back");
  }
  if (written.status != WriteOutcome::Status::kOk) {
    std::fprintf(stderr, "kind %d: write-back status %d, error %d, line %d\n", c.kind,
                 static_cast<int>(written.status), written.error_number, written.line_code);
    varnok_fuzz::Fail("write-back after a good read failed");
  }

  // What was written reads again and writes back; a second round changes nothing more.
  // (The first round may settle a contradiction of the file, such as a local locked
  // speed beside a connect speed, into the form the writer gives.)
  MemoryDropFileIo once = WriteBackAgain(c, record, c.io);
  MemoryDropFileIo twice = WriteBackAgain(c, record, once);
  if (c.kind == 2) {
    // DOOR.SYS's last-call date is rebuilt by character position (MM/DD/YY to MM-DD-YY),
    // so a date that is not eight characters long changes on every pass, as intended.
    BlankDoorSysDate(once, c.path);
    BlankDoorSysDate(twice, c.path);
  }
  if (once.files != twice.files) {
    ShowDifference(once, twice);
    varnok_fuzz::Fail("write-back is not stable: read(write(x)) writes other bytes");
  }
}

}  // namespace varnok_fuzz::dropfile_target
