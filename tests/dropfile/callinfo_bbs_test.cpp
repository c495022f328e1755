#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "/bbs/CALLINFO.BBS";

// Many lines that no field check uses hold their own line number, so a line that moved shows up
// when the whole file is compared.
std::vector<std::string> CallinfoBbs() {
  return {
      "MARY SMITH",   // 1
      "3",            // 2 speed code: 9600
      "OAKLAND, CA",  // 3
      "50",           // 4 security
      "60",           // 5 minutes
      "COLOR",        // 6
      "PASSWORD",     // 7
      "123",          // 8 user record
      "5",            // 9 not used
      "10",           // 10
      "13:45 xyz",    // 11 logon time
      "12",           // 12
      "013",          // 13 carried LONG
      "14",
      "15",
      "16",
      "17",             // 17
      "12/20/26 more",  // 18 last call
      "19",
      "20",
      "21",
      "33",  // 22 calls
      "23",  // 23 carried INTEGER
      "24",
      "4",  // 25 uploads
      "8",  // 26 downloads
      "27",
      "REMOTE",  // 28
      "COM2:",   // 29 port
      "30",
      "38400",  // 31 locked speed
      "32",
      "V42 MNP",  // 33
      "34",
      "2",  // 35 node
      "36",
  };
}

TEST(CallinfoBbs, ReadsItsFields) {
  const auto loaded = Load(kPath, CrLf(CallinfoBbs()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 4);
  EXPECT_EQ(r.caller_name, "MARY SMITH");
  EXPECT_EQ(r.baud_text, "9600");
  EXPECT_EQ(r.city, "OAKLAND, CA");
  EXPECT_EQ(r.security_level, 50);
  EXPECT_EQ(r.minutes_allowed, 60);
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.user_record, 123);
  // The text after the time is dropped, and the minute counts from midnight: 13 * 60 + 45 = 825.
  EXPECT_EQ(r.logon_time, "13:45");
  EXPECT_EQ(r.logon_minute, 13 * 60 + 45);
  EXPECT_EQ(r.last_call_date, "12-20-26");
  EXPECT_EQ(r.times_on, 33);
  EXPECT_EQ(r.uploads, 4);
  EXPECT_EQ(r.downloads, 8);
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.locked_baud_text, "38400");
  EXPECT_NE(r.error_corrected, 0);
  EXPECT_EQ(r.node_number, 2);
  EXPECT_EQ(r.local_display, -1);
  // The fixture's Load sets local_mode from baud_text, so this holds because speed code 3 did not
  // read as LOCAL.
  EXPECT_EQ(r.local_mode, 0);
}

TEST(CallinfoBbs, WrittenBackAfterASession) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(CallinfoBbs()));
  dropfile::CallerRecord& r = loaded.record;
  r.minutes_used = 37;
  r.minutes_left = 28;
  r.security_level = 49;

  // Lines missing from this list must survive unchanged, among them "13:45 xyz" and "12/20/26
  // more", although the record's own time and date fields hold shortened forms.
  std::vector<std::string> expected = CallinfoBbs();
  expected[3] = "49";
  expected[4] = "28";
  expected[8] = "37";
  expected[12] = "13";
  EXPECT_EQ(WriteBack(io, r), expected);
}

// Codes 0 to 5 are translated when read and must turn back into the same code when written: "3"
// reads as 9600 and is written as "3". Text outside the table, such as "6" or "14400", passes
// through unchanged both ways.
TEST(CallinfoBbs, SpeedCodesBothWays) {
  struct Case {
    const char* code;
    const char* baud;
  };
  for (const Case& c :
       {Case{"0", "2400"}, Case{"1", "300"}, Case{"2", "1200"}, Case{"3", "9600"},
        Case{"4", "19200"}, Case{"5", "LOCAL"}, Case{"6", "6"}, Case{"14400", "14400"}}) {
    auto lines = CallinfoBbs();
    lines[1] = c.code;
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.baud_text, c.baud) << c.code;
    EXPECT_EQ(WriteBack(io, loaded.record)[1], c.code) << c.code;
  }
}

TEST(CallinfoBbs, PortAndLocalLines) {
  struct Case {
    const char* line28;
    const char* line29;
    int port;
    const char* baud;
  };
  for (const Case& c : {Case{"REMOTE", "COM1", 1, "9600"}, Case{"REMOTE", "COM1:", 1, "9600"},
                        Case{"REMOTE", "COM4", 4, "9600"}, Case{"REMOTE", "COM5", 0, "LOCAL"},
                        Case{"REMOTE", "", 0, "LOCAL"}, Case{"local", "COM1", 1, "LOCAL"}}) {
    auto lines = CallinfoBbs();
    lines[27] = c.line28;
    lines[28] = c.line29;
    const auto loaded = Load(kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.com_port, c.port) << c.line29;
    EXPECT_EQ(loaded.record.baud_text, c.baud) << c.line28 << " " << c.line29;
  }
}

TEST(CallinfoBbs, OptionalLastLines) {
  // Zero, empty and negative node numbers all fall back to node 1.
  for (const char* node : {"0", "", "-3"}) {
    auto lines = CallinfoBbs();
    lines[34] = node;
    EXPECT_EQ(Load(kPath, CrLf(lines)).record.node_number, 1) << node;
  }
  // A file without lines 31 to 36 comes back with all 36, the last ones empty.
  auto lines = CallinfoBbs();
  lines.resize(30);
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(lines));
  EXPECT_EQ(loaded.record.error_corrected, 0);
  const auto written = WriteBack(io, loaded.record);
  ASSERT_EQ(written.size(), 36u);
  EXPECT_EQ(written[30], "");
  // The node line is the exception among the added lines: it comes back as 1, the number an empty
  // node line reads as.
  EXPECT_EQ(written[34], "1");
  EXPECT_EQ(written[35], "");
}

}  // namespace
