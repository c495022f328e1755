// Byte-string helpers: trimming blanks, ASCII-only case, lines with CR LF or LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"

namespace {

using common::JoinCrLf;
using common::SplitLines;
using common::ToLower;
using common::ToUpper;
using common::Trim;
using common::TrimLeft;
using common::TrimRight;
using Lines = std::vector<std::string>;

TEST(Trim, BlanksOnlyAtTheEnds) {
  EXPECT_EQ(Trim("  John Smith  "), "John Smith");
  EXPECT_EQ(Trim("    "), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("\tx\t"), "\tx\t");  // tabs are not blanks
  EXPECT_EQ(TrimLeft("  a  "), "a  ");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  EXPECT_EQ(Trim(std::string("a\0 ", 3)), std::string("a\0", 2));
}

TEST(Case, OnlyAsciiLettersChange) {
  EXPECT_EQ(ToUpper("c:\\pcb\\door.sys 12"), "C:\\PCB\\DOOR.SYS 12");
  EXPECT_EQ(ToLower("VARN.SCR"), "varn.scr");
  const std::string high = "\x81\x84\xe1z";  // u-umlaut, a-umlaut, sharp s stay
  EXPECT_EQ(ToUpper(high), "\x81\x84\xe1Z");
  EXPECT_EQ(ToLower("\x9a\x8eZ"), "\x9a\x8ez");
}

TEST(SplitLines, LineEnds) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc", {"a", "b", "c"}},  // mixed ends, last line without an end
      {"a", {"a"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\rb\r\n", {"a\rb"}},  // a lone CR inside a line stays
      {"a\r", {"a\r"}},
      {"  x  \r\n", {"  x  "}},  // not trimmed
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
}

TEST(JoinCrLf, EveryLineEndsInCrLfAndSplitsBack) {
  const Lines lines = {"one", "", "three"};
  EXPECT_EQ(JoinCrLf(lines), "one\r\n\r\nthree\r\n");
  EXPECT_EQ(SplitLines(JoinCrLf(lines)), lines);
  EXPECT_EQ(JoinCrLf({}), "");
}

}  // namespace
