/*
 * Checks how SFDOORS.DAT becomes a caller record and goes back to lines. The sample is a vector of
 * lines that CrLf turns into file text; Load parses it, and the tests inspect the record or pass
 * it to WriteBack and compare the lines returned. A round trip uses one MemoryDropFileIo for both
 * calls. Samples are changed by index, so line n of the file is element n - 1.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "/sf/SFDOORS.DAT";

std::vector<std::string> SfdoorsDat() {
  return {
      "12",         // 1 user record
      "BOB BROWN",  // 2
      "BOB",        // 3 carried (handle)
      "BOB",        // 4 first name
      "14400",      // 5 speed
      "1",          // 6 port
      "30",         // 7 minutes
      "0100",       // 8 carried LONG
      "C:\\SF\\",   // 9
      "true",       // 10 ANSI
      "60",         // 11 security
      "3",          // 12 uploads
      "4",          // 13 downloads
      "15",         // 14 carried INTEGER
      "32700",      // 15 logon seconds
      "-2",         // 16 carried LONG
      "17",        "18", "19", "20",
      "FALSE",  // 21 error corrected
      "22",        "23",
      "2",  // 24 node
      "25",        "26", "27", "28", "29", "30", "31",
      "BOSTON",  // 32
      "EXTRA",   // 33
  };
}

TEST(SfdoorsDat, ReadsItsFields) {
  const auto loaded = Load(kPath, CrLf(SfdoorsDat()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 7);
  EXPECT_EQ(r.user_record, 12);
  EXPECT_EQ(r.caller_name, "BOB BROWN");
  EXPECT_EQ(r.first_name, "BOB");
  EXPECT_EQ(r.baud_text, "14400");
  EXPECT_EQ(r.com_port, 1);
  EXPECT_EQ(r.minutes_allowed, 30);
  EXPECT_EQ(r.ansi_enabled, -1);  // "true" counts as TRUE
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.security_level, 60);
  EXPECT_EQ(r.uploads, 3);
  EXPECT_EQ(r.downloads, 4);
  EXPECT_EQ(r.logon_time, "9:5");
  EXPECT_EQ(r.logon_minute, 14 * 60 + 20);  // from the clock, not line 15
  EXPECT_EQ(r.error_corrected, 0);
  EXPECT_EQ(r.node_number, 2);
  EXPECT_EQ(r.city, "BOSTON");
  EXPECT_EQ(r.local_display, -1);
  EXPECT_EQ(r.last_call_date, "12-22-26");
  EXPECT_EQ(r.times_on, 1);
}

TEST(SfdoorsDat, WrittenBackAfterASession) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(SfdoorsDat()));
  loaded.record.minutes_left = 18;
  loaded.record.security_level = 59;
  std::vector<std::string> expected = SfdoorsDat();
  expected[6] = "18";
  // The carried LONG is written as a number, so "0100" loses its leading zero.
  expected[7] = "100";
  expected[10] = "59";
  EXPECT_EQ(WriteBack(io, loaded.record), expected);
}

TEST(SfdoorsDat, SpeedAndFlagLines) {
  struct Case {
    const char* line5;
    const char* baud;
  };
  // "0", an empty line and "LOCAL" all read as LOCAL and go back as "0"; 2400 passes through
  // unchanged.
  for (const Case& c :
       {Case{"0", "LOCAL"}, Case{"", "LOCAL"}, Case{"LOCAL", "LOCAL"}, Case{"2400", "2400"}}) {
    auto lines = SfdoorsDat();
    lines[4] = c.line5;
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.baud_text, c.baud) << c.line5;
    EXPECT_EQ(WriteBack(io, loaded.record)[4], std::string(c.baud) == "LOCAL" ? "0" : c.baud);
  }
  auto lines = SfdoorsDat();
  lines[9] = "FALSE";
  lines[20] = "True";
  lines.resize(32);  // no line 33: the file comes back with 32
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(lines));
  EXPECT_EQ(loaded.record.ansi_enabled, 0);
  EXPECT_NE(loaded.record.error_corrected, 0);
  const auto written = WriteBack(io, loaded.record);
  ASSERT_EQ(written.size(), 32u);
  EXPECT_EQ(written[20], "TRUE");
}

}  // namespace
