/*
 * Loads variations of an eleven-line DOOR32.SYS and checks the CallerRecord that comes out. The
 * tests take the sample lines, replace or cut some of them, join the rest and pass the bytes to
 * Load, which puts them in an in-memory io and reads them at the fixed time kNow. The other tests
 * cover the error trap for a bad first line, ParseCommHandle called directly, and a write-back
 * that must leave the file alone.
 */
#include <gtest/gtest.h>

#include <climits>

#include "drop_file_fixture.h"
#include "dropfile/door32_sys.h"

namespace {

using dropfile::ReadOutcome;
using dropfile_testing::CrLf;
using dropfile_testing::kNow;
using dropfile_testing::Lf;
using dropfile_testing::Load;

const char* const kPath = "/sbbs/node2/DOOR32.SYS";

// Returns a fresh vector, so a test may change or shorten its copy. The numbers in the comments
// count from 1: line n stands at index n - 1.
std::vector<std::string> Door32Sys() {
  return {
      "2",                    // 1 comm type: telnet
      "5",                    // 2 handle
      "38400",                // 3 baud rate
      "Night Owl BBS v3.19",  // 4 BBS name and version
      "17",                   // 5 user record
      "Jane Doe",             // 6 real name
      "Owl",                  // 7 alias
      "50",                   // 8 security level
      "45",                   // 9 minutes left
      "1",                    // 10 emulation: ANSI
      "2",                    // 11 node
  };
}

TEST(Door32Sys, ReadsEveryLine) {
  const auto loaded = Load(kPath, Lf(Door32Sys()));
  ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 11);
  EXPECT_EQ(r.comm_type, 2);
  EXPECT_EQ(r.comm_handle, "5");
  EXPECT_EQ(r.baud_text, "38400");
  // Load derives local_mode from baud_text: it is 1 when the text is exactly "LOCAL", so "38400"
  // gives 0.
  EXPECT_EQ(r.local_mode, 0);
  EXPECT_EQ(r.com_port, 0);
  EXPECT_EQ(r.user_record, 17);
  EXPECT_EQ(r.caller_name, "Jane Doe");
  EXPECT_EQ(r.first_name, "Jane");
  EXPECT_EQ(r.security_level, 50);
  EXPECT_EQ(r.minutes_allowed, 45);
  // Yes/no fields in the record hold -1 for yes and 0 for no. The single emulation line sets both
  // the ANSI and the colour flag.
  EXPECT_EQ(r.ansi_enabled, -1);
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.node_number, 2);
  EXPECT_EQ(r.local_display, -1);
  // The sample has no line for the number of calls or the date of the last one, so the record must
  // hold these fixed values instead.
  EXPECT_EQ(r.times_on, 1);
  EXPECT_EQ(r.last_call_date, "01-01-80");
  EXPECT_EQ(r.logon_time, "14:20");  // when the door read the file
  // kNow is 14:20:30; the seconds are dropped, which gives minute 860 of the day.
  EXPECT_EQ(r.logon_minute, 14 * 60 + 20);
}

// What hosts really write differs; each variation changes a few lines of the sample.
TEST(Door32Sys, WhatHostsWrite) {
  struct Case {
    const char* name;
    std::map<int, std::string> lines;  // replaced lines; "<cut>" ends the file there
    bool lf;
    int comm_type;
    const char* handle;
    const char* baud;
    int local_mode;
    const char* caller_name;
    int ansi;
    int node;
  };
  const Case cases[] = {
      {"telnet, CR LF", {}, false, 2, "5", "38400", 0, "Jane Doe", -1, 2},
      {"telnet, LF", {}, true, 2, "5", "38400", 0, "Jane Doe", -1, 2},
      {"serial", {{1, "1"}, {2, "4"}, {3, "57600"}}, true, 1, "4", "57600", 0, "Jane Doe", -1, 2},
      {"local", {{1, "0"}, {2, "0"}, {3, "0"}}, true, 0, "0", "LOCAL", 1, "Jane Doe", -1, 2},
      {"local, a speed", {{1, "0"}, {3, "38400"}}, false, 0, "5", "LOCAL", 1, "Jane Doe", -1, 2},
      // A telnet caller is on the handle whatever the speed says.
      {"telnet, speed 0", {{3, "0"}}, true, 2, "5", "0", 0, "Jane Doe", -1, 2},
      {"trailing blanks",
       {{1, "2  "}, {2, " 7 "}, {6, "Jane Doe  "}, {10, "ANSI "}, {11, "3 "}},
       true,
       2,
       "7",
       "38400",
       0,
       "Jane Doe",
       -1,
       3},
      {"alias as name", {{6, "Owl"}, {10, "ANSI"}}, true, 2, "5", "38400", 0, "Owl", -1, 2},
      {"real name empty: the alias", {{6, ""}}, true, 2, "5", "38400", 0, "Owl", -1, 2},
      {"user record 0", {{5, "0"}}, true, 2, "5", "38400", 0, "Jane Doe", -1, 2},
      {"bad handle is read as written", {{2, "x5"}}, true, 2, "x5", "38400", 0, "Jane Doe", -1, 2},
      {"short file", {{4, "<cut>"}}, true, 2, "5", "38400", 0, "", 0, 0},
      {"only the comm type", {{2, "<cut>"}}, false, 2, "", "", 0, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Door32Sys();
    for (const auto& [number, text] : c.lines) {
      if (text == "<cut>") {
        lines.resize(static_cast<size_t>(number - 1));
        break;
      }
      lines[static_cast<size_t>(number - 1)] = text;
    }
    const auto loaded = Load(kPath, c.lf ? Lf(lines) : CrLf(lines));
    // A failed ASSERT leaves the whole test, so the cases after it do not run; SCOPED_TRACE puts
    // the case name into the message.
    ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk);
    const dropfile::CallerRecord& r = loaded.record;
    EXPECT_EQ(r.comm_type, c.comm_type);
    EXPECT_EQ(r.comm_handle, c.handle);
    EXPECT_EQ(r.baud_text, c.baud);
    EXPECT_EQ(r.local_mode, c.local_mode);
    EXPECT_EQ(r.caller_name, c.caller_name);
    EXPECT_EQ(r.ansi_enabled, c.ansi);
    EXPECT_EQ(r.node_number, c.node);
  }
}

// A comm type that is no number says nothing about the caller on the handle: the file
// cannot be used, and the error trap's report names the line.
TEST(Door32Sys, ACommTypeThatIsNoNumberIsTrapped) {
  struct Case {
    const char* name;
    std::string line1;  // "<cut>": the file is empty
    // The quoted text at the end of the message. Surrounding blanks are gone, so three blanks show
    // as empty quotes; control characters appear as "?", so the ESC and BEL cannot act on a
    // terminal; a long word is shortened and ends in "...".
    const char* shown;
  };
  const Case cases[] = {
      {"a word", "x", "\"x\""},
      {"an empty line", "", "\"\""},
      {"blanks", "   ", "\"\""},
      {"a number and a word", "2 telnet", "\"2 telnet\""},
      {"signed", "-2", "\"-2\""},
      {"an escape", "\x1b]0;x\x07", "\"?]0;x?\""},
      {"a long word", std::string(40, 'y'), "\"yyyyyyyyyyyyyyyyyyyy...\""},
      {"an empty file", "<cut>", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = Door32Sys();
    if (c.line1 == "<cut>") {
      // No lines at all give a file of zero bytes, while the "an empty line" case still holds one
      // line feed. Both must be trapped with the same message.
      lines.clear();
    } else {
      lines[0] = c.line1;
    }
    const auto loaded = Load(kPath, Lf(lines));
    EXPECT_EQ(loaded.outcome.status, ReadOutcome::Status::kErrorTrap);
    EXPECT_EQ(loaded.outcome.error_number, 5);
    EXPECT_EQ(loaded.outcome.line_code, dropfile::kDoor32SysLineCode);
    EXPECT_EQ(loaded.outcome.message,
              std::string("DOOR32.SYS line 1, the comm type, is not a number: ") + c.shown);
  }
}

TEST(Door32Sys, EmulationAsNumberOrWord) {
  struct Case {
    const char* line10;
    bool ansi;
  };
  // The numbers 1 to 4 switch ANSI on; 0, 5 and an empty line leave it off. Words are accepted
  // too, and the three spellings of ANSI show that case does not matter.
  for (const Case& c :
       {Case{"0", false}, Case{"1", true}, Case{"2", true}, Case{"3", true}, Case{"4", true},
        Case{"5", false}, Case{"", false}, Case{"ASCII", false}, Case{"ascii", false},
        Case{"ANSI", true}, Case{"ansi", true}, Case{"Ansi", true}, Case{"AVATAR", true},
        Case{"RIP", true}, Case{"TTY", false}}) {
    std::vector<std::string> lines = Door32Sys();
    lines[9] = c.line10;
    const auto loaded = Load(kPath, Lf(lines));
    EXPECT_EQ(loaded.record.ansi_enabled, c.ansi ? -1 : 0) << '"' << c.line10 << '"';
    EXPECT_EQ(loaded.record.color_enabled, c.ansi ? -1 : 0) << '"' << c.line10 << '"';
  }
}

TEST(Door32Sys, HandleIsADescriptorNumber) {
  struct Case {
    const char* text;
    std::optional<int> handle;
  };
  // The whole text must be decimal digits and fit an int: "007" is 7 and 2147483647 is the largest
  // value accepted, one more gives nullopt. A sign, a blank, a fraction or a hex prefix is
  // refused. Blanks are trimmed when the file is read, which is why " 7 " works there while " 3"
  // fails here.
  for (const Case& c :
       {Case{"0", 0}, Case{"5", 5}, Case{"007", 7}, Case{"2147483647", INT_MAX},
        Case{"2147483648", std::nullopt}, Case{"99999999999999999999", std::nullopt},
        Case{"-1", std::nullopt}, Case{"+3", std::nullopt}, Case{"", std::nullopt},
        Case{"3x", std::nullopt}, Case{"3.0", std::nullopt}, Case{" 3", std::nullopt},
        Case{"0x10", std::nullopt}}) {
    EXPECT_EQ(dropfile::ParseCommHandle(c.text), c.handle) << '"' << c.text << '"';
  }
}

TEST(Door32Sys, NeverWrittenBack) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, Lf(Door32Sys()));
  // Gives the record a value that differs from the file, so that a writer which did touch the file
  // would be noticed.
  loaded.record.minutes_left = 3;
  EXPECT_EQ(dropfile::WriteDropFile(loaded.record, io, kNow).status,
            dropfile::WriteOutcome::Status::kOk);
  // The write reports kOk although it writes nothing; a caller cannot tell from the status whether
  // the file was changed.
  EXPECT_TRUE(io.writes.empty());
  EXPECT_EQ(io.files[kPath], Lf(Door32Sys()));
}

}  // namespace
