/*
 * Checks USERINFO.DAT, which is read together with the DOOR.SYS in the same directory. DOOR.SYS is
 * looked for first and supplies what USERINFO.DAT lacks, such as city and security level; where
 * both have a value, USERINFO.DAT wins. Writing back touches USERINFO.DAT alone. The tests put
 * DOOR.SYS into the in-memory io before reading, since a missing one ends the read.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "/wc/USERINFO.DAT";
const char* const kDoorSysPath = "/wc/DOOR.SYS";

// The name, speed, minutes and logon time differ from those in UserinfoDat, so the record shows
// which file a value came from.
std::vector<std::string> DoorSys() {
  std::vector<std::string> lines(52, "0");
  lines[0] = "COM0:";  // a local run as far as DOOR.SYS goes
  lines[1] = "2400";
  lines[9] = "DOOR NAME";
  lines[10] = "DOOR CITY";
  lines[14] = "77";
  lines[18] = "99";
  lines[43] = "08:00";
  return lines;
}

std::vector<std::string> UserinfoDat() {
  return {
      "WC CALLER",              // 1
      "14400",                  // 2 speed
      "3",         "4",         // 3, 4
      "Y",                      // 5 error corrected
      "09:30:15",               // 6 logon
      "7",                      // 7
      "40",                     // 8 minutes
      "9",                      // 9
      "010",       "11",        // 10, 11 carried INTEGER
      "12",                     // 12
      "13",                     // 13
      "14",        "15", "16",  // 14-16
      "017",       "18",        // 17, 18 carried LONG
      "19",                     // 19
  };
}

TEST(UserinfoDat, ReadWithTheDoorSysBesideIt) {
  testing_support::MemoryDropFileIo io;
  io.files[kDoorSysPath] = CrLf(DoorSys());
  const auto loaded = Load(io, kPath, CrLf(UserinfoDat()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 8);
  EXPECT_EQ(r.dropfile_path, kPath);
  EXPECT_EQ(r.caller_name, "WC CALLER");
  EXPECT_EQ(r.baud_text, "14400");  // replaces the LOCAL of DOOR.SYS
  EXPECT_EQ(r.local_mode, 0);
  EXPECT_EQ(r.error_corrected, 1);
  // The seconds of "09:30:15" are dropped, and the 08:00 of DOOR.SYS is overridden.
  EXPECT_EQ(r.logon_time, "09:30");
  EXPECT_EQ(r.logon_minute, 9 * 60 + 30);
  EXPECT_EQ(r.minutes_allowed, 40);
  EXPECT_EQ(r.city, "DOOR CITY");  // only DOOR.SYS names these
  EXPECT_EQ(r.security_level, 77);
}

TEST(UserinfoDat, OnlyUserinfoDatIsWrittenBack) {
  testing_support::MemoryDropFileIo io;
  io.files[kDoorSysPath] = CrLf(DoorSys());
  auto loaded = Load(io, kPath, CrLf(UserinfoDat()));
  loaded.record.minutes_left = 22;
  // USERINFO.DAT has no line for the security level, so this change must appear in neither file.
  loaded.record.security_level = 78;
  std::vector<std::string> expected = UserinfoDat();
  expected[7] = "22";
  // The carried numbers lose their leading zeros: "010" becomes "10" and, below, "017" becomes
  // "17".
  expected[9] = "10";
  expected[16] = "17";
  EXPECT_EQ(WriteBack(io, loaded.record), expected);
  EXPECT_EQ(io.writes, std::vector<std::string>{kPath});
  EXPECT_EQ(io.files[kDoorSysPath], CrLf(DoorSys()));
}

TEST(UserinfoDat, MissingFilesAreReportedInOrder) {
  {
    testing_support::MemoryDropFileIo io;  // neither file: DOOR.SYS is looked for first
    dropfile::CallerRecord record;
    record.dropfile_path = kPath;
    const auto outcome = dropfile::ReadDropFile(record, io, {}, dropfile_testing::kNow);
    EXPECT_EQ(outcome.status, dropfile::ReadOutcome::Status::kMissingFile);
    EXPECT_EQ(outcome.line_code, 30);
    // A failed read must leave the caller's path in place, not that of DOOR.SYS.
    EXPECT_EQ(record.dropfile_path, kPath);
  }
  {
    testing_support::MemoryDropFileIo io;
    // With DOOR.SYS present the read gets further and fails on USERINFO.DAT itself, which the
    // different line code shows: 75 instead of 30.
    io.files[kDoorSysPath] = CrLf(DoorSys());
    dropfile::CallerRecord record;
    record.dropfile_path = kPath;
    const auto outcome = dropfile::ReadDropFile(record, io, {}, dropfile_testing::kNow);
    EXPECT_EQ(outcome.status, dropfile::ReadOutcome::Status::kMissingFile);
    EXPECT_EQ(outcome.error_number, 53);
    EXPECT_EQ(outcome.line_code, 75);
  }
}

}  // namespace
