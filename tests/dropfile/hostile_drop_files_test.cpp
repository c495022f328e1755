// Drop files written by a buggy or hostile BBS: names holding control bytes, files and
// lines of any length. The reader keeps the door's memory bounded, says when it read a
// file only in part, and never lets a name break the game's files apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drop_file_fixture.h"
#include "dropfile/line_reading.h"

namespace {

using dropfile::ReadOutcome;
using dropfile_testing::Lf;
using dropfile_testing::Load;

// Builds the 52 lines of a DOOR.SYS with "0" as filler. The caller's name is the tenth line, index
// 9, so a test can spoil it without moving the other fields.
std::vector<std::string> DoorSys(const std::string& name) {
  std::vector<std::string> lines(52, "0");
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[9] = name;
  return lines;
}

TEST(HostileDropFiles, ControlBytesInNamesAreReplacedWhateverTheKind) {
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    std::string caller_name, first_name;
  };
  const Case cases[] = {
      {"DOOR.SYS escape sequences", "/n/DOOR.SYS",
       Lf(DoorSys("\x1b]0;owned\a\x1b[2J\x1b[31mRed Baron")), "?]0;owned??[2J?[31mRed Baron",
       "?]0;owned??[2J?[31mRed"},
      {"DOOR.SYS lone CR and DEL", "/n/DOOR.SYS", Lf(DoorSys("Ann\rBob\x7f")), "Ann?Bob?", ""},
      {"DORINFO first and last name", "/n/DORINFO1.DEF",
       Lf({"BBS", "SYS", "OP", "COM1", "2400 BAUD", "0", "JO\x02", "\tSMITH", "CITY", "1", "10",
           "30"}),
       "JO? ?SMITH", "JO?"},
      {"TRIBBS.SYS untrimmed name", "/n/TRIBBS.SYS", Lf({"7", "Tab\tName\x01 X", "x", "10"}),
       "Tab?Name? X", "Tab?Name?"},
      {"a plain name is untouched", "/n/DOOR.SYS", Lf(DoorSys("-=Zed=- \x80\xe9")),
       "-=Zed=- \x80\xe9", "-=Zed=-"},
  };
  for (const Case& c : cases) {
    const auto loaded = Load(c.path, c.bytes);
    ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk) << c.what;
    EXPECT_EQ(loaded.record.caller_name, c.caller_name) << c.what;
    // The first name is the part before the first blank, so "Ann?Bob?", which has no blank, leaves
    // it empty.
    EXPECT_EQ(loaded.record.first_name, c.first_name) << c.what;
  }
}

TEST(HostileDropFiles, FilesAndLinesAreReadOnlyUpToTheirLimits) {
  struct Case {
    const char* what;
    std::string bytes;
    bool cut;
    size_t name_length;
  };
  const std::string lines = Lf(DoorSys("Test Caller"));
  const Case cases[] = {
      {"a normal file", lines, false, 11},
      {"100 MB of line ends after the lines it has", lines + std::string(100 << 20, '\n'), false,
       11},
      {"line ends before the lines it has", std::string(100 << 20, '\n'), false, 0},
      {"one line longer than a line can be", Lf(DoorSys(std::string(5000, 'N'))), true,
       dropfile::kMaxDropLineBytes},
      {"the file ends before the limit inside a long line",
       Lf({"COM1:", "38400", "0", "0", "0", "0", "0", "0", "0", std::string(200000, 'N')}), true,
       dropfile::kMaxDropLineBytes},
  };
  for (const Case& c : cases) {
    testing_support::MemoryDropFileIo io;
    const auto loaded = Load(io, "/n/DOOR.SYS", c.bytes);
    ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk) << c.what;
    EXPECT_EQ(loaded.outcome.cut_path.empty(), !c.cut) << c.what;
    EXPECT_EQ(loaded.record.caller_name.size(), c.name_length) << c.what;
    // What goes back is as long as the lines the kind has, never the file's size.
    ASSERT_EQ(dropfile::WriteDropFile(loaded.record, io, dropfile_testing::kNow).status,
              dropfile::WriteOutcome::Status::kOk);
    EXPECT_LT(io.files["/n/DOOR.SYS"].size(), 52 * (dropfile::kMaxDropLineBytes + 2)) << c.what;
  }
}

TEST(HostileDropFiles, ALongLineOfTheSecondFileOfAPairIsTold) {
  testing_support::MemoryDropFileIo io;
  // USERINFO.DAT is read together with the DOOR.SYS beside it, so that file must be in place
  // before Load runs.
  io.files["/n/DOOR.SYS"] = Lf(DoorSys("Test Caller"));
  const auto loaded = Load(io, "/n/USERINFO.DAT", Lf({"Test Caller", std::string(3000, '9'), "x"}));
  ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk);
  EXPECT_EQ(loaded.outcome.cut_path, "/n/USERINFO.DAT");
  // The speed comes from the second line of USERINFO.DAT, the one that was cut, and not from the
  // "38400" in DOOR.SYS.
  EXPECT_EQ(loaded.record.baud_text.size(), dropfile::kMaxDropLineBytes);
}

}  // namespace
