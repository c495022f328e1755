/*
 * Checks the reader for GTUSER.BBS, which takes a caller from one line of fields separated by
 * blanks. The tests pass that line to Load, along with configuration lines where the port and node
 * matter, since the file holds neither. Further cases cover the coded security level, a local
 * connection, lines with too few fields and a write-back that writes nothing.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;

const char* const kPath = "/gt/GTUSER.BBS";
// Level, first and last name, an unused field, locked speed and speed, terminal, last
// call, time values A and B, logon time.
const char* const kLine = "A JOHN SMITH;JR X 9600,2400 ANSI 12/20/26 60 45 14:10";

TEST(GtuserBbs, ReadsTheFieldsBetweenTheBlanks) {
  const auto loaded = Load(kPath, CrLf({kLine}), {"2", "3"});
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 9);
  EXPECT_EQ(r.security_level, 52);
  EXPECT_EQ(r.first_name, "JOHN");
  // A ";" stands for a blank inside a name, because a real blank would end the field.
  EXPECT_EQ(r.last_name, "SMITH JR");
  EXPECT_EQ(r.caller_name, "JOHN SMITH JR");
  EXPECT_EQ(r.locked_baud_text, "9600");
  EXPECT_EQ(r.baud_text, "2400");
  EXPECT_EQ(r.color_enabled, -1);
  // The date keeps its slashes here, while the DOOR.SYS reader turns them into dashes.
  EXPECT_EQ(r.last_call_date, "12/20/26");
  EXPECT_EQ(r.logon_time, "14:10");
  EXPECT_EQ(r.logon_minute, 14 * 60 + 10);
  // The smaller of 60 and 45, less the 10 minutes since logon.
  EXPECT_EQ(r.minutes_allowed, 35);
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.node_number, 3);
  EXPECT_EQ(r.local_display, -1);
}

// A last name that is only a ";" leaves no blank at the end of the name.
TEST(GtuserBbs, TheNameIsTrimmed) {
  const auto loaded = Load(kPath, CrLf({"A JOHN ; X 9600,2400 ANSI 12/20/26 60 45 14:10"}));
  EXPECT_EQ(loaded.record.caller_name, "JOHN");
}

TEST(GtuserBbs, SecurityLevelFromTheFirstCharacter) {
  // The levels count down through the digits (62 to 53), the capitals (52 to 27) and the small
  // letters (26 to 1). For 'A', code 65, that is 117 - 65 = 52. The '*', outside these ranges,
  // gives 63.
  for (const auto& [first, level] : std::vector<std::pair<char, int>>{
           {'0', 62}, {'9', 53}, {'A', 52}, {'Z', 27}, {'a', 26}, {'z', 1}, {'*', 63}}) {
    std::string line = kLine;
    line[0] = first;
    EXPECT_EQ(Load(kPath, CrLf({line})).record.security_level, level) << first;
  }
}

TEST(GtuserBbs, PortAndNodeFromTheConfiguration) {
  struct Case {
    std::vector<std::string> config;
    int port, node;
  };
  // The first configuration line is the port, the second the node. A missing line, a port of "0"
  // or a node of "-1" gives 1; blanks are trimmed, and a third line has no effect.
  for (const Case& c : {Case{{}, 1, 1}, Case{{"0"}, 1, 1}, Case{{"4"}, 4, 1},
                        Case{{" 3 ", "-1"}, 3, 1}, Case{{"2", "7", "extra"}, 2, 7}}) {
    const auto loaded = Load(kPath, CrLf({kLine}), c.config);
    EXPECT_EQ(loaded.record.com_port, c.port);
    EXPECT_EQ(loaded.record.node_number, c.node);
  }
}

TEST(GtuserBbs, LocalConnection) {
  // A single word without a comma fills the speed field here, in place of the locked and actual
  // speeds.
  const auto loaded = Load(kPath, CrLf({"A JOHN SMITH X LOCAL ANSI 12/20/26 60 45 14:10"}));
  EXPECT_EQ(loaded.record.baud_text, "LOCAL");
  EXPECT_EQ(loaded.record.local_mode, 1);
}

TEST(GtuserBbs, TooFewBlanksGoToTheErrorTrap) {
  // The first line stops after the first time value, two fields short. One empty line and a file
  // of zero bytes must end in the same trap.
  for (const std::string& bytes :
       {CrLf({"A JOHN SMITH X 2400 ANSI 12/20/26 60"}), CrLf({""}), std::string()}) {
    const auto loaded = Load(kPath, bytes);
    EXPECT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kErrorTrap);
    EXPECT_EQ(loaded.outcome.error_number, 5);
    EXPECT_EQ(loaded.outcome.line_code, 45);
  }
}

TEST(GtuserBbs, NeverWrittenBack) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf({kLine}));
  EXPECT_EQ(dropfile::WriteDropFile(loaded.record, io, dropfile_testing::kNow).status,
            dropfile::WriteOutcome::Status::kOk);
  // The kOk above means there was nothing to do: the io has recorded no write.
  EXPECT_TRUE(io.writes.empty());
}

}  // namespace
