#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "/tri/TRIBBS.SYS";

std::vector<std::string> TribbsSys() {
  return {
      " 44",           // 1 user record
      "JANE ROE ",     // 2 untrimmed
      " PASS ",        // 3 untrimmed
      "70",            // 4 security
      "  5 ",          // 5 trimmed
      " N ",           // 6 ANSI
      "50",            // 7 minutes
      " 8 ",           // 8
      "DALLAS ",       // 9 untrimmed
      "10",            // 10
      "4",             // 11 node
      "2",             // 12 port
      "28800",         // 13
      "57600",         // 14
      "15 ",           // 15
      "Y",             // 16 error corrected
      " 17",           // 17
      "  THE SYSOP ",  // 18 trimmed
  };
}

TEST(TribbsSys, ReadsItsFieldsWithTheirBlanks) {
  const auto loaded = Load(kPath, CrLf(TribbsSys()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 10);
  EXPECT_EQ(r.user_record, 44);
  EXPECT_EQ(r.caller_name, "JANE ROE ");
  // The first name stops at the blank, while caller_name keeps its trailing one.
  EXPECT_EQ(r.first_name, "JANE");
  EXPECT_EQ(r.security_level, 70);
  EXPECT_EQ(r.ansi_enabled, 0);
  EXPECT_EQ(r.minutes_allowed, 50);
  EXPECT_EQ(r.city, "DALLAS ");
  EXPECT_EQ(r.node_number, 4);
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.baud_text, "28800");
  EXPECT_EQ(r.locked_baud_text, "57600");
  EXPECT_NE(r.error_corrected, 0);
  EXPECT_EQ(r.local_display, -1);
  EXPECT_EQ(r.times_on, 1);
  EXPECT_EQ(r.last_call_date, "01-01-80");
  EXPECT_EQ(r.logon_time, "14:20");
}

TEST(TribbsSys, WrittenBackAfterASession) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(TribbsSys()));
  loaded.record.minutes_left = 41;
  loaded.record.security_level = 71;
  loaded.record.ansi_enabled = -1;  // the ANSI detection succeeded
  std::vector<std::string> expected = TribbsSys();
  expected[0] = "44";
  expected[3] = "71";
  expected[4] = "5";
  // The changed flag replaces the whole " N ", blanks included.
  expected[5] = "Y";
  expected[6] = "41";
  expected[17] = "THE SYSOP";
  EXPECT_EQ(WriteBack(io, loaded.record), expected);
}

TEST(TribbsSys, SpeedZeroIsLocalOnlyExactly) {
  struct Case {
    const char* line13;
    const char* line14;
    const char* baud;
    const char* locked;
  };
  for (const Case& c : {Case{"0", "0", "LOCAL", "LOCAL"}, Case{"0 ", "0", "0 ", "0 "},
                        Case{"2400", "0", "2400", "2400"}, Case{"0", "19200", "LOCAL", "19200"}}) {
    auto lines = TribbsSys();
    lines[12] = c.line13;
    lines[13] = c.line14;
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.baud_text, c.baud) << '"' << c.line13 << '"';
    EXPECT_EQ(loaded.record.locked_baud_text, c.locked) << '"' << c.line13 << '"';
    EXPECT_EQ(loaded.record.local_mode, std::string(c.baud) == "LOCAL" ? 1 : 0);
    const auto written = WriteBack(io, loaded.record);
    EXPECT_EQ(written[12], std::string(c.baud) == "LOCAL" ? "0" : c.baud);
    EXPECT_EQ(written[13], std::string(c.locked) == "LOCAL" ? "0" : c.locked);
  }
}

}  // namespace
