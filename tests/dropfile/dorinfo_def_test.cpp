/*
 * Checks the reading and writing back of a thirteen-line DORINFOx.DEF, whose node number comes
 * from the file name instead of a line. Sample lines are changed, read through Load into a
 * CallerRecord and, where the writer is tested, turned into lines again by WriteBack with the same
 * io. Much of it concerns values that do not survive a simple round trip: the caller's name made
 * of two lines, numbers with a leading blank, and a port that local runs replace.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "C:\\RBBS\\DORINFO2.DEF";

std::vector<std::string> DorinfoDef() {
  return {
      "MY BBS",           // 1
      "SYSOP",            // 2
      "NAME",             // 3
      "COM2",             // 4
      "2400 BAUD,N,8,1",  // 5
      " 0",               // 6 trimmed when read
      "ANNA",             // 7
      "KARENINA",         // 8
      "MOSCOW",           // 9
      "1",                // 10 colour
      "20",               // 11 security
      "45",               // 12 minutes
      "-1",               // 13
  };
}

TEST(DorinfoDef, ReadsItsFields) {
  const auto loaded = Load(kPath, CrLf(DorinfoDef()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 6);
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.baud_text, "2400");
  EXPECT_EQ(r.locked_baud_text, "2400");
  EXPECT_EQ(r.caller_name, "ANNA KARENINA");
  EXPECT_EQ(r.city, "MOSCOW");
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.security_level, 20);
  EXPECT_EQ(r.minutes_allowed, 45);
  EXPECT_EQ(r.node_number, 2);
  EXPECT_EQ(r.local_display, -1);
  // The file has no line for the number of calls, the last call or the logon: the first two get
  // fixed values and the logon time is the time of reading.
  EXPECT_EQ(r.times_on, 1);
  EXPECT_EQ(r.last_call_date, "01-01-80");
  EXPECT_EQ(r.logon_time, "14:20");
  EXPECT_EQ(r.logon_minute, 14 * 60 + 20);
}

TEST(DorinfoDef, WrittenBackAfterASession) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(DorinfoDef()));
  loaded.record.minutes_left = 33;
  loaded.record.security_level = 21;
  std::vector<std::string> expected = DorinfoDef();
  expected[5] = "0";
  expected[10] = " 21";
  expected[11] = " 33";
  EXPECT_EQ(WriteBack(io, loaded.record), expected);

  loaded.record.minutes_left = -5;  // negative numbers keep their sign, no blank
  EXPECT_EQ(WriteBack(io, loaded.record)[11], "-5");
}

TEST(DorinfoDef, NodeDigitFromTheFileName) {
  struct Case {
    const char* path;
    int node;
  };
  // A digit at the end of the name before ".DEF" is the node; with no digit or a letter there, the
  // node is 1. The directory part plays no role, as the bare file names show.
  for (const Case& c : {Case{"C:\\PCB\\DORINFO1.DEF", 1}, Case{"C:\\PCB\\DORINFO3.DEF", 3},
                        Case{"C:\\PCB\\DORINFO.DEF", 1}, Case{"C:\\PCB\\DORINFOA.DEF", 1},
                        Case{"DORINFO.DEF", 1}, Case{"DORINFO9.DEF", 9}}) {
    EXPECT_EQ(Load(c.path, CrLf(DorinfoDef())).record.node_number, c.node) << c.path;
  }
}

// The name is built from lines 7 and 8 and trimmed: WWIV leaves line 8 empty (the alias
// stands on line 7), and a blank at the end would make the caller another player than
// the same caller through CHAIN.TXT.
TEST(DorinfoDef, ANameWithAnEmptyPartHasNoBlankAtEitherEnd) {
  struct Case {
    const char* first;
    const char* last;
    const char* name;
  };
  // Joining the two lines with a blank would give "ANN CALLER " or " KARENINA" when one of them is
  // empty, hence the trim.
  for (const Case& c : {Case{"ANN CALLER", "", "ANN CALLER"}, Case{"", "KARENINA", "KARENINA"},
                        Case{"", "", ""}, Case{"ANNA", "KARENINA", "ANNA KARENINA"}}) {
    auto lines = DorinfoDef();
    lines[6] = c.first;
    lines[7] = c.last;
    testing_support::MemoryDropFileIo io;
    const auto loaded = Load(io, kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.caller_name, c.name) << c.first << " / " << c.last;
    // Written back as the lines came.
    const auto written = WriteBack(io, loaded.record);
    ASSERT_GE(written.size(), 8u);
    EXPECT_EQ(written[6], c.first);
    EXPECT_EQ(written[7], c.last);
  }
}

TEST(DorinfoDef, PortAndSpeedLines) {
  struct Case {
    const char* line4;
    const char* line5;
    int port;
    const char* baud;
  };
  // "COM0" makes the run local whatever the speed, with port 1 in the record. "COM9" also falls
  // back to port 1 but keeps its speed and stays remote. A speed line without a blank, such as
  // "2400", gives an empty speed.
  for (const Case& c :
       {Case{"COM0", "2400 BAUD,N,8,1", 1, "LOCAL"}, Case{"COM9", "2400 BAUD,N,8,1", 1, "2400"},
        Case{"COM3", "2400", 3, ""}, Case{"COM1", "LOCAL BAUD", 1, "LOCAL"}}) {
    auto lines = DorinfoDef();
    lines[3] = c.line4;
    lines[4] = c.line5;
    const auto loaded = Load(kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.com_port, c.port) << c.line4 << " / " << c.line5;
    EXPECT_EQ(loaded.record.baud_text, c.baud) << c.line4 << " / " << c.line5;
  }
  for (const auto& [colour, enabled] :
       std::vector<std::pair<std::string, int>>{{"0", 0}, {"1", -1}, {"2", -1}}) {
    auto lines = DorinfoDef();
    lines[9] = colour;
    EXPECT_EQ(Load(kPath, CrLf(lines)).record.color_enabled, enabled) << colour;
  }
}

TEST(DorinfoDef, LocalRunWritesCom0AndShortFileStaysShort) {
  // A run made local by line 5 writes COM0 in place of its port.
  auto lines = DorinfoDef();
  lines[4] = "LOCAL BAUD,N,8,1";
  lines.resize(12);
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(lines));
  ASSERT_EQ(loaded.record.local_mode, 1);
  const auto written = WriteBack(io, loaded.record);
  ASSERT_EQ(written.size(), 12u);
  EXPECT_EQ(written[3], "COM0");

  lines = DorinfoDef();
  lines[3] = "COM0";
  testing_support::MemoryDropFileIo io2;
  // The record holds port 1 for such a file, so writing the port number itself would turn COM0
  // into COM1.
  EXPECT_EQ(WriteBack(io2, Load(io2, kPath, CrLf(lines)).record)[3], "COM0");
}

}  // namespace
