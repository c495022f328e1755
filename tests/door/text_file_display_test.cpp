// DisplayTextFile: paging a plain file with the caller's answers, ANSI screens, the
// display modes and the missing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/display.h"
#include "platform/os/clock.h"
#include "support/test_door.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TestDoor;
using testing_support::TestDoorOptions;

// A std::string and not a literal, so that E + "[2J" joins text; two literals cannot be added.
const std::string E = "\x1b";

// Each test gets its own directory, named by process id and test name, so tests running at the
// same time do not overwrite each other's PAGES.TXT.
class DisplayTextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("disp_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  std::string NumberedLines(int count, const char* line_end) {
    std::string bytes;
    char line[16];
    for (int i = 1; i <= count; ++i) {
      std::snprintf(line, sizeof line, "Line %02d", i);
      bytes += line;
      bytes += line_end;
    }
    return Write("PAGES.TXT", bytes);
  }
  // Puts the door's start at 15:00, minute 900 of the day, with 60 minutes left for the caller.
  static void KeepTimeLeft(TestDoor& t) {
    t->state.door_start_minute = 15 * 60;
    t->caller.minutes_left = 60;
  }

  fs::path dir_;
};

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  // The search resumes one byte after each hit, so overlapping matches would count too; the texts
  // searched for here cannot overlap themselves.
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

TEST_F(DisplayTextFileTest, FortyFiveLinesArePagedEveryTwentyOne) {
  TestDoor t;
  KeepTimeLeft(t);
  const std::string path = NumberedLines(45, "\r\n");
  t.Type("\r\r\r");  // continue, continue, and the closing press-ENTER
  // The blanks around the path must be trimmed before the file is opened.
  door::DisplayTextFile(*t, "  " + path + " ", 1, 1);
  const std::string bytes = t.ReadCaller();

  const std::string clear = E + "[1;37;40m" + E + "[2J";
  // Only the prompt between pages offers Exit. The closing pause has just ") to Continue ", so
  // this fragment tells the two apart.
  const std::string more = ") to Exit ";
  size_t at = bytes.find(clear);
  ASSERT_NE(at, std::string::npos);  // display mode 1 starts on a clear screen
  char line[32];
  for (int i = 1; i <= 45; ++i) {
    // The %c puts a real NUL after the text, as the door sends it. The line is then 7 + 1 + 2 = 10
    // bytes, and the string below needs that length because a C string would end at the NUL.
    std::snprintf(line, sizeof line, "Line %02d%c\r\n", i, '\0');
    const size_t next = bytes.find(std::string(line, 10), at);
    ASSERT_NE(next, std::string::npos) << i;
    if (i == 22 || i == 43) {
      // Between the pages: the prompt, then a cleared screen.
      const size_t prompt = bytes.find(more, at);
      ASSERT_LT(prompt, next) << i;
      ASSERT_LT(bytes.find(clear, prompt), next) << i;
    } else {
      // With no prompt between two lines, a search from either one finds the same later prompt, or
      // none from both.
      ASSERT_EQ(bytes.find(more, at), bytes.find(more, next)) << "prompt before line " << i;
    }
    at = next;
  }
  EXPECT_EQ(Count(bytes, more), 2u);
  // One clear at the start and one after each of the two prompts.
  EXPECT_EQ(Count(bytes, clear), 3u);
  EXPECT_NE(bytes.find(") to Continue ", at), std::string::npos);  // pause at the end
  EXPECT_EQ(bytes.find(more, at), std::string::npos);

  // The local screen shows the last page.
  EXPECT_EQ(t.console->screen().RowText(1).substr(0, 7), "Line 43");
  EXPECT_EQ(t.console->screen().RowText(3).substr(0, 7), "Line 45");
}

TEST_F(DisplayTextFileTest, ExitAnswerStopsAfterTheFirstPage) {
  TestDoor t({.ansi = false});
  KeepTimeLeft(t);
  const std::string path = NumberedLines(45, "\n");  // bare LF line ends
  // The prompt shows a capital E, but the small letter is accepted as well.
  t.Type("e");
  door::DisplayTextFile(*t, path, 0, 0);
  const std::string bytes = t.ReadCaller();
  EXPECT_EQ(bytes.find("Line 01"), 0u);
  // The bare LF of the file goes out as NUL, CR, LF, the same ending as for a CR LF file.
  EXPECT_NE(bytes.find(std::string("Line 21\0\r\n", 10)), std::string::npos);
  EXPECT_EQ(bytes.find("Line 22"), std::string::npos);
  EXPECT_EQ(Count(bytes, "Press (ENTER) to Continue or (E) to Exit"), 1u);
  EXPECT_EQ(bytes.find('\f'), std::string::npos);
}

TEST_F(DisplayTextFileTest, ModeTwoPrintsEachLineOnItsRowEvenWithTheLocalDisplayOff) {
  TestDoorOptions options;
  options.color = false;
  options.local_display = false;
  TestDoor t(options);
  KeepTimeLeft(t);
  const std::string path = NumberedLines(3, "\r\n");
  door::DisplayTextFile(*t, path, 0, 2);
  // Each line is placed by its own position sequence, so no NUL or line break is sent. Three lines
  // leave cursor_row at 4, counted even though the local display is off.
  EXPECT_EQ(t.ReadCaller(), E + "[1;1f" + E + "[0m" + E + "[1;1fLine 01" + E + "[0m" + E +
                                "[2;1fLine 02" + E + "[0m" + E + "[3;1fLine 03" + E + "[0m");
  EXPECT_EQ(t->state.cursor_row, 4);
}

TEST_F(DisplayTextFileTest, AnsiScreenIsSentWholeWithItsLineBreaks) {
  TestDoor t;
  const std::string path = Write(
      "Intro.Ans", E + "[2J" + E + "[1;33mVarnok\r\n" + E + "[s  rules" + E + "[u\r\nEnd\r\n");
  door::DisplayTextFile(*t, path, 0, 0);
  const std::string home = E + "[1;1f" + E + "[1;37;40m" + E + "[0m";
  // The file goes out unchanged except at its end, where a NUL stands in place of the last CR LF.
  EXPECT_EQ(t.ReadCaller(), home + E + "[2J" + E + "[1;33mVarnok\r\n" + E + "[s  rules" + E +
                                "[u\r\nEnd" + std::string(1, '\0'));
  // ESC[u returns to the start of row 2 without erasing "  rules", and the next line break leads
  // to row 3.
  EXPECT_EQ(t->state.cursor_row, 3);
  EXPECT_EQ(t.console->screen().RowText(2).substr(0, 7), "  rules");
  EXPECT_EQ(t.console->screen().At(1, 1), (platform::Cell{'V', 0x0E}));
}

TEST_F(DisplayTextFileTest, MissingFileSaysSoAndWaitsTwoSeconds) {
  TestDoor t;
  const int64_t start = t.clock.MonotonicMs();
  // The third argument is 1, as in the paging test, yet no press-ENTER pause follows; the
  // two-second wait takes its place.
  door::DisplayTextFile(*t, (dir_ / "NOPE.TXT").string(), 1, 0);
  EXPECT_EQ(t.ReadCaller(),
            "\r\n" + E + "[2;32f" + E + "[1;31;40mFile not found!" + E + "[0m\a\r\n");
  // The door's clock is the test's own, so the elapsed time can be compared exactly.
  EXPECT_EQ(t.clock.MonotonicMs() - start, platform::TickSecondsToMs(2));
}

TEST_F(DisplayTextFileTest, FileIsFoundInAnyCase) {
  TestDoor t({.ansi = false});
  Write("VARN.ANS", "hello\r\n");
  door::DisplayTextFile(*t, (dir_ / "varn.ans").string(), 0, 0);
  // Without ANSI the .ANS file is sent like plain text, keeping its final line break after the
  // NUL: 5 + 1 + 2 = 8 bytes.
  EXPECT_EQ(t.ReadCaller(), std::string("hello\0\r\n", 8));
}

}  // namespace
