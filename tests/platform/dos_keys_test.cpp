/*
 * Checks three translations into the strings DOS programs read for a key: from a terminal's escape
 * sequence, from a curses key code and from a Unicode character. An ordinary key is one byte, and
 * an extended key is a NUL followed by its scan code, so F1 is 0 then 59. An empty result means
 * the input has no DOS key. The sequence table runs as one test per row, while the curses and
 * character checks are plain tests that share no state with it.
 */
#include "platform/console/dos_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "support/test_names.h"

namespace {

using platform::ExtendedKey;

struct SequenceCase {
  const char* sequence;
  // A std::string because an extended key begins with a NUL, which would end a C string at once.
  std::string key;
};

class SequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTest, Decodes) {
  EXPECT_EQ(platform::DosKeyFromSequence(GetParam().sequence), GetParam().key)
      << "sequence " << GetParam().sequence + 1;
}

// Modified function keys count from their own base: 1;2P is Shift-F1 at 84, 21;2~ is Shift-F10 at
// 84 + 9 = 93, and 1;5R is Ctrl-F3 at 94 + 2 = 96. The digit rows split their literals because a
// hex escape takes every hex digit after it, so 1 or 0 would be read as part of \x1b.
INSTANTIATE_TEST_SUITE_P(
    Terminals, SequenceTest,
    ::testing::Values(
        // Cursor keys, normal and application mode.
        SequenceCase{"\x1b[A", ExtendedKey(72)}, SequenceCase{"\x1b[B", ExtendedKey(80)},
        SequenceCase{"\x1b[C", ExtendedKey(77)}, SequenceCase{"\x1b[D", ExtendedKey(75)},
        SequenceCase{"\x1bOA", ExtendedKey(72)}, SequenceCase{"\x1bOD", ExtendedKey(75)},
        SequenceCase{"\x1b[H", ExtendedKey(71)}, SequenceCase{"\x1bOH", ExtendedKey(71)},
        SequenceCase{"\x1b[1~", ExtendedKey(71)}, SequenceCase{"\x1b[7~", ExtendedKey(71)},
        SequenceCase{"\x1b[F", ExtendedKey(79)}, SequenceCase{"\x1b[4~", ExtendedKey(79)},
        SequenceCase{"\x1b[2~", ExtendedKey(82)}, SequenceCase{"\x1b[3~", ExtendedKey(83)},
        SequenceCase{"\x1b[5~", ExtendedKey(73)}, SequenceCase{"\x1b[6~", ExtendedKey(81)},
        // Function keys: xterm, vt220, the Linux console, with modifiers.
        SequenceCase{"\x1bOP", ExtendedKey(59)}, SequenceCase{"\x1bOS", ExtendedKey(62)},
        SequenceCase{"\x1b[11~", ExtendedKey(59)}, SequenceCase{"\x1b[13~", ExtendedKey(61)},
        SequenceCase{"\x1b[15~", ExtendedKey(63)}, SequenceCase{"\x1b[17~", ExtendedKey(64)},
        SequenceCase{"\x1b[21~", ExtendedKey(68)}, SequenceCase{"\x1b[23~", ExtendedKey(133)},
        SequenceCase{"\x1b[[A", ExtendedKey(59)}, SequenceCase{"\x1b[[E", ExtendedKey(63)},
        SequenceCase{"\x1b[1;2P", ExtendedKey(84)}, SequenceCase{"\x1b[1;5R", ExtendedKey(96)},
        SequenceCase{"\x1b[15;3~", ExtendedKey(108)}, SequenceCase{"\x1b[21;2~", ExtendedKey(93)},
        // Alt with a key: ESC and the key.
        SequenceCase{"\x1bx", ExtendedKey(45)}, SequenceCase{"\x1bX", ExtendedKey(45)},
        SequenceCase{"\x1bn", ExtendedKey(49)}, SequenceCase{"\x1bq", ExtendedKey(16)},
        SequenceCase{"\x1b"
                     "1",
                     ExtendedKey(120)},
        SequenceCase{"\x1b"
                     "0",
                     ExtendedKey(129)},
        SequenceCase{"\x1b", "\x1b"},
        // Unknown or malformed: nothing.
        SequenceCase{"\x1b[99~", ""}, SequenceCase{"\x1b[1;2A", ""}, SequenceCase{"\x1b[x;yA", ""},
        SequenceCase{"\x1b[~", ""}, SequenceCase{"\x1b#", ""}, SequenceCase{"abc", ""},
        SequenceCase{"", ""}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) {
      // Test names must be unique, not empty and free of punctuation, so raw sequences can't
      // serve.
      return testing_support::TestNameOf(info.param.sequence);
    });

TEST(DosKeysTest, CursesKeys) {
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(1)), ExtendedKey(59));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(3)), ExtendedKey(61));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(10)), ExtendedKey(68));
  // F11 and F12 don't continue the run that ends with F10 at 68; they are 133 and 134.
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(12)), ExtendedKey(134));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(13)), ExtendedKey(84));   // Shift-F1
  // Curses numbers modified keys on in banks of twelve: 34 is 24 + 10, and Ctrl-F10 is 94 + 9 =
  // 103.
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(34)), ExtendedKey(103));  // Ctrl-F10
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_UP), ExtendedKey(72));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_DOWN), ExtendedKey(80));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_LEFT), ExtendedKey(75));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_RIGHT), ExtendedKey(77));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_HOME), ExtendedKey(71));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_END), ExtendedKey(79));
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_DC), ExtendedKey(83));
  // Enter and Backspace are ordinary one-byte keys even when curses reports them by code.
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_ENTER), "\r");
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_BACKSPACE), "\b");
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_MOUSE), "");
  // Past the plain, Shift and Ctrl banks, which end at 36.
  EXPECT_EQ(platform::DosKeyFromCursesKey(KEY_F(40)), "");
}

TEST(DosKeysTest, Characters) {
  EXPECT_EQ(platform::DosKeyFromCharacter(U'a'), "a");
  EXPECT_EQ(platform::DosKeyFromCharacter(U'\r'), "\r");
  // Line feed and carriage return both count as Enter.
  EXPECT_EQ(platform::DosKeyFromCharacter(U'\n'), "\r");
  // Many terminals send DEL for the Backspace key.
  EXPECT_EQ(platform::DosKeyFromCharacter(0x7f), "\b");
  EXPECT_EQ(platform::DosKeyFromCharacter(0x08), "\b");
  EXPECT_EQ(platform::DosKeyFromCharacter(0x03), "\x03");
  // Accented letters become their code page 437 byte: U+00E9 gives 0x82.
  EXPECT_EQ(platform::DosKeyFromCharacter(U'é'), "\x82");
  EXPECT_EQ(platform::DosKeyFromCharacter(U'Ç'), "\x80");
  // Code page 437 has no euro sign, and no substitute is given.
  EXPECT_EQ(platform::DosKeyFromCharacter(U'€'), "");
}

}  // namespace
