// The orderly exit and the error trap: farewell texts, write-back for every mode, the
// one way out when the carrier drops meanwhile, and the LINTEL.ERR line.
#include "door/exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "door/input.h"
#include "fake_line.h"
#include "support/memory_drop_file_io.h"
#include "support/test_door.h"
#include "temp_dir.h"

namespace {

using door_testing::FakeLine;
using door_testing::TempDir;
using testing_support::MemoryDropFileIo;
using testing_support::TestDoor;

// A number that is not negative carries a leading blank where the minus sign would stand, hence
// two blanks before 53 and one before -5. Date and time parts are padded with zeros, and the last
// field of the time is not written.
TEST(ErrorLog, TheLineIsByteExact) {
  EXPECT_EQ(door::ErrorLogLine(53, 30, {1993, 2, 14, 21, 5, 10, 0}),
            "Lintel: ERROR #  53  in Line 30  ON 02-14-1993 AT 21:05:10\r\n");
  EXPECT_EQ(door::ErrorLogLine(-5, 1300, {2026, 12, 22, 9, 0, 0, 0}),
            "Lintel: ERROR # -5  in Line 1300  ON 12-22-2026 AT 09:00:00\r\n");
}

// 8 has no text of its own here and gets the fallback.
TEST(ErrorLog, Messages) {
  EXPECT_EQ(door::ErrorMessage(53), "File not found");
  EXPECT_EQ(door::ErrorMessage(62), "Input Past End");
  EXPECT_EQ(door::ErrorMessage(76), "Path not found");
  EXPECT_EQ(door::ErrorMessage(8), "Undefined error");
}

TEST(ErrorLog, TheReportForStandardErrorNamesNumberMeaningAndSubject) {
  EXPECT_EQ(door::ErrorReport(53, "/sbbs/node1/DOOR.SYS"),
            "error 53 (File not found): /sbbs/node1/DOOR.SYS");
  // With an empty subject the colon and the blank after it are left out as well.
  EXPECT_EQ(door::ErrorReport(8, ""), "error 8 (Undefined error)");
  // A subject from a configuration or drop file cannot write escape sequences into a log
  // someone reads on a terminal, nor split its line.
  EXPECT_EQ(door::ErrorReport(52, "handle \"\x1b[2J\n9\""),
            "error 52 (Bad File Number): handle \"?[2J?9\"");
}

// The pad is half of what the text leaves of 80 columns: (80 - 26) / 2 = 27. 31 characters give
// 24.5 and 33 give 23.5, and both must become 24, which neither rounding up nor rounding down
// would do.
TEST(Farewell, PadsRoundHalvesToEven) {
  EXPECT_EQ(door::FarewellPad("Thank you for using Varnok"), 27);         // 26 characters
  EXPECT_EQ(door::FarewellPad("Thank you for using Varnok Gold"), 24);    // 31 characters
  EXPECT_EQ(door::FarewellPad("Thank you for using Varnok Deluxe"), 24);  // 33: 23.5 -> 24
  EXPECT_EQ(door::FarewellPad(std::string(120, 'x')), 1);                 // cut to 78
}

// Each test gets a door that has read a DOOR.SYS from memory, so a write-back shows up in
// files->writes instead of on disk.
class ExitTest : public ::testing::Test {
 protected:
  explicit ExitTest(bool ansi = true) : t({.ansi = ansi}) {
    auto io = std::make_unique<MemoryDropFileIo>();
    // The raw pointer is taken before the move below hands the object to the door. The door owns
    // it from then on.
    files = io.get();
    files->files["DOOR.SYS"] = "old";
    t->dropfile_io = std::move(io);
    t->caller.dropfile_kind = 3;
    t->caller.dropfile_path = "DOOR.SYS";
  }
  // A fake line in place of the socket, to see closes and sends on a dead line.
  FakeLine* UseFakeLine() { return door_testing::PutOnDoor(*t, std::make_unique<FakeLine>()); }
  // DoorExit ends by throwing ProgramEnd, and the exit code travels in the exception. A normal
  // return is reported as a failure, and -1 then matches no expected code.
  int Exit(const std::string& mode) {
    try {
      door::DoorExit(*t, mode);
    } catch (const door::ProgramEnd& end) {
      return end.exit_code;
    }
    ADD_FAILURE() << "DoorExit returned";
    return -1;
  }

  // Declared before the door, so the directory is created first and removed after the door is
  // gone.
  TempDir dir;
  TestDoor t;
  MemoryDropFileIo* files = nullptr;
};

// TEST_F builds its fixture without arguments, so a caller without ANSI needs a class of its own.
class PlainExitTest : public ExitTest {
 protected:
  PlainExitTest() : ExitTest(false) {}
};

TEST_F(PlainExitTest, TheFarewellIsCentredByItsPad) {
  for (const char* title : {"Varnok", "Varnok Deluxe"}) {
    // Each title needs its own door, since DoorExit ends the one it is given.
    TestDoor fresh({.ansi = false});
    fresh->state.door_title = title;
    fresh->dropfile_io = std::make_unique<MemoryDropFileIo>();
    fresh->caller.dropfile_kind = 5;  // CHAIN.TXT: nothing to write
    EXPECT_THROW(door::DoorExit(*fresh, "y"), door::ProgramEnd);
    const std::string sent = fresh.ReadCaller();
    const std::string pad(std::string(title).size() == 6 ? 27 : 24, ' ');
    // The line break in front of the pad makes the number of blanks exact; a longer pad would not
    // match.
    EXPECT_NE(sent.find("\r\n" + pad + "Thank you for using " + title + "\r\n"), std::string::npos)
        << sent;
    // "Please wait while Test BBS RELOADS." is 35 characters: 22.5 -> 22.
    EXPECT_NE(sent.find("\r\n" + std::string(22, ' ') + "Please wait while Test BBS reloads. \r\n"),
              std::string::npos)
        << sent;
  }
}

TEST_F(ExitTest, AnsiFarewellCarriesItsMarkupColours) {
  EXPECT_EQ(Exit("Y"), 0);
  const std::string sent = t.ReadCaller();
  EXPECT_NE(sent.find("\x1b[1;33;40mThank you for using \x1b[0m\x1b[1;31;40mVarnok"),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("\x1b[1;35;40mTest BBS"), std::string::npos) << sent;
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
}

// The line is closed once and the drop file written once, even though the farewell is skipped.
TEST_F(ExitTest, ModeNWritesBackAndClosesTheLineWithoutAWord) {
  FakeLine* line = UseFakeLine();
  EXPECT_EQ(Exit("N"), 0);
  EXPECT_EQ(line->sent.find("Thank you"), std::string::npos);
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
  EXPECT_EQ(line->closes, 1);
}

TEST_F(ExitTest, ACarrierDropDuringTheFarewellStillWritesBackOnce) {
  FakeLine* line = UseFakeLine();
  line->RegisterCarrierHandler([this] { door::CarrierLost(*t); });
  line->EnableCarrierNotification(true);
  // The line is already dead when the exit begins, so the carrier handler calls back into the door
  // while DoorExit is at work. Comparing with a list of one entry catches a second write-back.
  line->hung_up = true;
  EXPECT_EQ(Exit("Y"), 0);
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
}

TEST_F(ExitTest, ALocalTailSaysReturningToDosAndWritesNothing) {
  t->state.command_tail = t->state.command_flags = "LOCAL";
  EXPECT_EQ(Exit("Y"), 0);
  EXPECT_TRUE(files->writes.empty());
  bool shown = false;
  for (int row = 1; row <= 25; ++row) {
    // rfind with position 0 matches only at the start of the row, so the text must begin in column
    // 1.
    shown |= t->console.screen().RowText(row).rfind("Returning you to DOS", 0) == 0;
  }
  EXPECT_TRUE(shown);
}

// Kind 0 stands for no drop file read. The program still ends with code 0, after the message has
// stood for four seconds on the test clock. Index 19 in the row text is screen column 20.
TEST_F(ExitTest, NoDropFileReadShowsTheWriteErrorScreenAndEnds) {
  t->caller.dropfile_kind = 0;
  EXPECT_EQ(Exit("N"), 0);
  EXPECT_EQ(t->console.screen().RowText(20).substr(19, 27), "Error writing System File!!");
  EXPECT_GE(t.clock.MonotonicMs(), platform::TickSecondsToMs(4));
}

// The failed write surfaces as error 61. The exit then takes the trap's exit code instead of 0,
// and the same error appears in the log and in the report.
TEST_F(ExitTest, AFailedWriteBackGoesToTheErrorTrap) {
  files->failing_writes.insert("DOOR.SYS");
  EXPECT_EQ(Exit("N"), door::kErrorTrapExitCode);
  const std::string log = TempDir::Read("LINTEL.ERR");
  EXPECT_EQ(log.substr(0, 20), "Lintel: ERROR #  61 ") << log;
  EXPECT_EQ(t->state.error_report.substr(0, 22), "error 61 (Disk Full): ") << t->state.error_report;
}

TEST_F(ExitTest, TheErrorTrapShowsLocallyLogsAndWritesNothingBack) {
  try {
    door::ErrorTrap(*t, 30, 53, "DOOR.SYS");
    FAIL();
  } catch (const door::ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, door::kErrorTrapExitCode);  // a failure is not a normal end
  }
  EXPECT_EQ(TempDir::Read("LINTEL.ERR"),
            "Lintel: ERROR #  53  in Line 30  ON 12-22-2026 AT 15:00:01\r\n");
  EXPECT_EQ(t->caller.local_mode, 1);  // line 30 switches to local
  // The caller is sent nothing; the message appears on the local screen alone.
  EXPECT_EQ(t.ReadCaller(), "");
  EXPECT_EQ(t->state.error_report, "error 53 (File not found): DOOR.SYS");  // for the end
  const auto& screen = t->console.screen();
  EXPECT_EQ(screen.RowText(20).substr(19, 31), "File not found  Aborting.......");
  // 0x8C is blink (0x80) with bright red (12) on black.
  EXPECT_EQ(screen.At(20, 20).attr, 0x8C);
  EXPECT_TRUE(files->writes.empty());

  // A second run appends.
  TestDoor again;
  EXPECT_THROW(door::ErrorTrap(*again, 1400, 99), door::ProgramEnd);
  EXPECT_EQ(again->caller.local_mode, 0);
  const std::string log = TempDir::Read("LINTEL.ERR");
  // Everything after the first line break must equal the second entry, which shows that the first
  // was kept and nothing else was added.
  EXPECT_EQ(log.substr(log.find("\r\n") + 2),
            "Lintel: ERROR #  99  in Line 1400  ON 12-22-2026 AT 15:00:01\r\n");
  EXPECT_EQ(again->console.screen().RowText(20).substr(19, 15), "Undefined error");
}

TEST_F(ExitTest, AnUnwritableLogDoesNotStopTheEnd) {
  // A directory with the log's name cannot be opened as a file for writing. The trap must still
  // end with ProgramEnd rather than with an error about the log.
  std::filesystem::create_directory("LINTEL.ERR");
  EXPECT_THROW(door::ErrorTrap(*t, 1000, 57), door::ProgramEnd);
}

}  // namespace
