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

TEST(TerminalControls, C0DelAndUtf8C1AreMadeVisibleCodePage437LettersStay) {
  struct Case {
    std::string text;
    std::string visible;
  };
  const Case cases[] = {
      {"Night Owl", "Night Owl"},
      {"Evil\x1b[2J\rName", "Evil?[2J?Name"},  // ESC and CR
      {"a\x7f"
       "b",
       "a?b"},  // DEL
      {"CSI\xc2\x9b"
       "2J",
       "CSI?2J"},                  // U+009B in UTF-8
      {"\xc2\x80\xc2\x9f", "??"},  // both ends of the C1 range
      {"J\x94rg \x81"
       "ber \x9b",
       "J\x94rg \x81"
       "ber \x9b"},                       // code page 437 letters
      {"\xc2\xa0\xc2", "\xc2\xa0\xc2"},   // U+00A0 and a lone C2 stay
      {"\xc2\xc2\x9b\x9b", "\xc2?\x9b"},  // no new pair is made
      {std::string("a\0b", 3), "a?b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::WithoutTerminalControls(c.text), c.visible) << c.text;
    EXPECT_EQ(common::HoldsTerminalControl(c.text), c.text != c.visible) << c.text;
    // Cleaned once is cleaned for good.
    EXPECT_FALSE(common::HoldsTerminalControl(c.visible)) << c.visible;
    EXPECT_EQ(common::WithoutTerminalControls(c.visible), c.visible);
  }
  EXPECT_EQ(common::TerminalControlLength("x\xc2\x9b", 1), 2u);
  EXPECT_EQ(common::TerminalControlLength("x\xc2\x9b", 2), 0u);
}

}  // namespace
