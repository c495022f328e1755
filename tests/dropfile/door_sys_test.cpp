/*
 * Checks how the 52 lines of a DOOR.SYS are read into a CallerRecord and how the record is written
 * back after a session. The tests alter the sample lines, read them with Load and, for the
 * write-back, pass the same io and the record to WriteBack, which returns the new lines. Lines the
 * record has no field of its own for travel in its carried part, so reading comes first and the
 * writer depends on what it kept. The length of the file written depends on the length of the file
 * read.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::kNow;
using dropfile_testing::Lf;
using dropfile_testing::Load;
using dropfile_testing::WriteBack;

const char* const kPath = "C:\\BBS\\NODE3\\DOOR.SYS";

// Some values are deliberately untidy ("08", "23.5", "12 KB", blanks around the phone number), so
// that the write-back test can tell a line kept as text from one that passed through a number.
// Line n stands at index n - 1.
std::vector<std::string> DoorSys() {
  return {
      "COM2:",             // 1 port
      "19200",             // 2 speed
      "08",                // 3 carried INTEGER
      "3",                 // 4 node
      "38400",             // 5 locked speed
      "Y",                 // 6 local display
      "N",                 // 7 printer
      "Y",                 // 8 page bell
      "N",                 // 9 caller alarm
      "JOHN DOE",          // 10
      "SPRINGFIELD, IL",   // 11
      "  217 555-1212  ",  // 12 trimmed when read
      "217 555-1313",      // 13
      "SECRET",            // 14
      "100",               // 15 security
      "42",                // 16 calls
      "01/15/94",          // 17
      "5400",              // 18 carried, not updated
      "90",                // 19 minutes
      "GR",                // 20
      "23.5",              // 21 carried INTEGER, half to even
      "Y",                 // 22
      "A,B,C",             // 23
      "7",                 // 24
      "12/31/99",          // 25
      "17",                // 26 user record
      "Z",                 // 27
      "5",                 // 28 uploads
      "12",                // 29 downloads
      "0007",              // 30 carried LONG
      "12 KB",             // 31 carried LONG
      "SYSOP",             // 32
      "01/14/94",          // 33
      "10:00",             // 34
      "35",
      "36",
      "37",
      "Y",  // 38 error corrected
      "39",
      "40",
      "41",
      "-42",  // 41, 42 carried INTEGER
      "43",
      "14:05",  // 44 logon time
      "45",
      "046",
      "47",
      "48",
      "49",
      "50",
      "51",
      "52",
  };
}

TEST(DoorSys, ReadsItsFields) {
  const auto loaded = Load(kPath, CrLf(DoorSys()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 3);
  EXPECT_EQ(r.com_port, 2);
  EXPECT_EQ(r.baud_text, "19200");
  EXPECT_EQ(r.local_mode, 0);
  EXPECT_EQ(r.node_number, 3);
  EXPECT_EQ(r.locked_baud_text, "38400");
  // "Y" becomes -1 and "N" becomes 0 in these switches. The error_corrected field further down
  // differs: there "Y" becomes 1.
  EXPECT_EQ(r.local_display, -1);
  EXPECT_EQ(r.printer_on, 0);
  EXPECT_EQ(r.page_bell_on, -1);
  EXPECT_EQ(r.caller_alarm_on, 0);
  EXPECT_EQ(r.caller_name, "JOHN DOE");
  EXPECT_EQ(r.first_name, "JOHN");
  EXPECT_EQ(r.city, "SPRINGFIELD, IL");
  EXPECT_EQ(r.security_level, 100);
  EXPECT_EQ(r.times_on, 42);
  // The slashes turn into dashes on reading, and the date goes back to the file in that form.
  EXPECT_EQ(r.last_call_date, "01-15-94");
  EXPECT_EQ(r.minutes_allowed, 90);
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.user_record, 17);
  EXPECT_EQ(r.uploads, 5);
  EXPECT_EQ(r.downloads, 12);
  EXPECT_EQ(r.error_corrected, 1);
  EXPECT_EQ(r.logon_time, "14:05");
  EXPECT_EQ(r.logon_minute, 14 * 60 + 5);
}

TEST(DoorSys, WrittenBackAfterASession) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(DoorSys()));
  dropfile::CallerRecord& r = loaded.record;
  // 15 minutes in the door, the sysop gave 10 more minutes, raised the level and
  // switched the local display off and the printer on.
  r.minutes_used = 24;
  r.time_adjust = -10;
  r.minutes_left = 85;
  r.security_level = 101;
  r.local_display = 0;
  r.printer_on = -1;

  // Starting from the input means that a line not changed below must come back exactly as it was
  // read.
  std::vector<std::string> expected = DoorSys();
  expected[2] = "8";
  expected[5] = "N";
  expected[6] = "Y";
  expected[11] = "217 555-1212";
  expected[14] = "101";
  expected[16] = "01-15-94";
  expected[18] = "85";
  // Carried as an INTEGER, 23.5 lies halfway between 23 and 24 and goes to the even one.
  expected[20] = "24";
  // The carried LONGs are rewritten from their values: "0007" gives 7, and "12 KB" gives 12
  // because the text after the digits is dropped.
  expected[29] = "7";
  expected[30] = "12";
  expected[45] = "46";
  EXPECT_EQ(WriteBack(io, r), expected);
}

TEST(DoorSys, BareLineFeedsReadLikeCrLf) {
  const auto crlf = Load(kPath, CrLf(DoorSys()));
  const auto lf = Load(kPath, Lf(DoorSys()));
  EXPECT_EQ(lf.record.caller_name, crlf.record.caller_name);
  // Comparing the carried lines too shows that the line ends leave no trace in text that is merely
  // passed through, such as a stray carriage return.
  EXPECT_EQ(lf.record.carried.lines, crlf.record.carried.lines);
  EXPECT_EQ(lf.record.logon_minute, crlf.record.logon_minute);
}

TEST(DoorSys, PortLineDecidesALocalRun) {
  struct Case {
    const char* line1;
    int port;
    const char* baud;
  };
  for (const Case& c :
       {Case{"COM2:", 2, "19200"}, Case{"COM4:", 4, "19200"},
        // Without the colon (WWIV's "COM1") the port is as remote as with it.
        Case{"COM2", 2, "19200"}, Case{"COM1", 1, "19200"}, Case{"COM5", 0, "LOCAL"},
        Case{"COM0", 0, "LOCAL"}, Case{"COM1;", 0, "LOCAL"}, Case{"COM12", 0, "LOCAL"},
        Case{"COM0:", 0, "LOCAL"}, Case{"com1:", 0, "LOCAL"}, Case{"", 0, "LOCAL"}}) {
    auto lines = DoorSys();
    lines[0] = c.line1;
    const auto loaded = Load(kPath, CrLf(lines));
    EXPECT_EQ(loaded.record.com_port, c.port) << c.line1;
    EXPECT_EQ(loaded.record.baud_text, c.baud) << c.line1;
    EXPECT_EQ(loaded.record.local_mode, std::string(c.baud) == "LOCAL" ? 1 : 0) << c.line1;
  }
}

TEST(DoorSys, DateAndColourByPosition) {
  struct Case {
    const char* line17;
    const char* date;
  };
  // The date is cut by position, not parsed: characters 1 and 2, then 4 and 5, then the last two,
  // joined by dashes. "1/15/94" therefore gives "1/", "5/" and "94", while a four-digit year still
  // ends in the right two digits. An empty line leaves just the dashes.
  for (const Case& c : {Case{"01/15/94", "01-15-94"}, Case{"1/15/94", "1/-5/-94"},
                        Case{"01/15/1994", "01-15-94"}, Case{"", "--"}}) {
    auto lines = DoorSys();
    lines[16] = c.line17;
    EXPECT_EQ(Load(kPath, CrLf(lines)).record.last_call_date, c.date) << c.line17;
  }
  // Colour needs exactly "GR"; lower case does not count.
  for (const char* colour : {"NG", "gr", ""}) {
    auto lines = DoorSys();
    lines[19] = colour;
    EXPECT_EQ(Load(kPath, CrLf(lines)).record.color_enabled, 0) << colour;
  }
}

TEST(DoorSys, EmptyLogonTimeIsTheTimeOfReading) {
  auto lines = DoorSys();
  lines[43] = "";
  const auto loaded = Load(kPath, CrLf(lines));
  EXPECT_EQ(loaded.record.logon_time, "14:20");
  EXPECT_EQ(loaded.record.logon_minute, 14 * 60 + 20);
}

TEST(DoorSys, WrittenBackAsLongAsItCame) {
  struct Case {
    size_t lines_read;
    size_t lines_written;
  };
  for (const Case& c : {Case{31, 32}, Case{32, 32}, Case{33, 33}, Case{34, 52}, Case{52, 52}}) {
    auto lines = DoorSys();
    lines.resize(c.lines_read);
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    EXPECT_EQ(WriteBack(io, loaded.record).size(), c.lines_written) << c.lines_read;
  }
  // An empty line 33 or 34 inside a full file does not cut the file short.
  for (size_t empty_line : {33u, 34u}) {
    auto lines = DoorSys();
    lines[empty_line - 1] = "";
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    const auto written = WriteBack(io, loaded.record);
    // ASSERT rather than EXPECT, because the index below would run past the end of a shorter
    // result.
    ASSERT_EQ(written.size(), 52u) << empty_line;
    EXPECT_EQ(written[34], "35");
  }
  // A full file whose text lines past 32 are all empty still has its numbers and its
  // logon time there: it is not cut either.
  {
    auto lines = DoorSys();
    // These are line numbers counted from 1. Lines such as 38, 41, 42 and 44 keep their values,
    // and those must be enough to mark the file as a full one.
    for (int n : {33, 34, 35, 36, 37, 39, 40, 43, 45, 50}) lines[n - 1] = "";
    testing_support::MemoryDropFileIo io;
    auto loaded = Load(io, kPath, CrLf(lines));
    const auto written = WriteBack(io, loaded.record);
    ASSERT_EQ(written.size(), 52u);
    EXPECT_EQ(written[40], "41");
    EXPECT_EQ(written[43], "14:05");
  }
  auto long_file = DoorSys();
  for (int extra = 53; extra <= 60; ++extra) long_file.push_back(std::to_string(extra));
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(long_file));
  EXPECT_EQ(WriteBack(io, loaded.record), WriteBack(io, Load(kPath, CrLf(DoorSys())).record));
}

TEST(DoorSys, MinutesLeftOfZeroIsWrittenAsZero) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(DoorSys()));
  loaded.record.minutes_left = 0;
  EXPECT_EQ(WriteBack(io, loaded.record)[18], "0");
}

}  // namespace
