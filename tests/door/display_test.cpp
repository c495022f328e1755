// PrintAt bytes to every kind of caller, markup, centring, new lines and clearing.
#include "door/display.h"

#include <gtest/gtest.h>

#include <string>

#include "door/input.h"
#include "door/sysop.h"
#include "support/caller_terminal.h"
#include "support/test_door.h"

namespace {

using testing_support::TestDoor;
using testing_support::TestDoorOptions;

// The expected byte strings are joined with +, which needs a std::string on one side, since two
// literals cannot be added.
const std::string E = "\x1b";

// kAnsiNoColour still gets cursor moves and the closing reset, but no colour sequences. kPlain
// gets the bare text, plus a bell when one is asked for.
enum class Caller { kAnsiColour, kAnsiNoColour, kPlain };

TestDoorOptions OptionsFor(Caller caller) {
  TestDoorOptions options;
  options.ansi = caller != Caller::kPlain;
  options.color = caller == Caller::kAnsiColour;
  return options;
}

// The table rows fill this struct by position, so a field moved or inserted here shifts the
// meaning of every row below.
struct PrintCase {
  const char* name;
  Caller caller;
  std::string text;
  // Colours use the DOS numbering, where 4 is red, 1 is blue and adding 8 makes a colour bright.
  // Row and column count from 1. The last two are switches, 0 for off.
  int fg, bg, blink, beep, row, col, centre, markup;
  std::string expected;  // the caller's bytes
  // The column is tracked for plain callers too, although no cursor move is sent to them. It
  // counts visible characters and stops at 80.
  int col_after;         // the framework cursor's column afterwards
};

class PrintAtTable : public ::testing::TestWithParam<PrintCase> {};

// The text is copied because GetParam() is const, while PrintAt can rewrite a std::string passed
// to it, as the case conversion test shows. The two literal zeros among the arguments are the
// new-line flag and the case conversion, which have their own tests.
TEST_P(PrintAtTable, SendsExactBytesAndAdvancesTheColumn) {
  const PrintCase& c = GetParam();
  TestDoor t(OptionsFor(c.caller));
  std::string text = c.text;
  door::PrintAt(*t, text, c.fg, c.bg, c.blink, c.beep, c.row, c.col, 0, c.centre, 0, c.markup);
  EXPECT_EQ(t.ReadCaller(), c.expected);
  EXPECT_EQ(t->state.cursor_col, c.col_after);
  EXPECT_FALSE(t->state.echo_active);
}

// Without the markers % and } this is 27 characters. Centring works on that visible width: (80 -
// 27) / 2 is 26.5, which gives column 26, and the cursor ends at 26 + 27 = 53 for all three kinds
// of caller.
const std::string kPress = " Press (%}ENTER}) to Continue ";
// These lengths surround the limit of centring. 78 characters start at column 1 by the arithmetic,
// 79 and 80 are held at column 1, and 81 is too long to centre and keeps the column it was given,
// 9.
const std::string k78(78, 'x'), k79(79, 'x'), k80(80, 'x'), k81(81, 'x');

// Foreground 12 is 8 + 4, so it becomes bold plus ANSI red: 1;31. Bright blinking text needs two
// sequences, bold first and then blink, while dim blinking text needs one. Colours 16 on 9 fall
// back to 15 on 0. In "@a^b^c@d" the second ^ returns c to the base colour 7, not to the cyan of
// the open @, and the four visible letters leave the column at 5. A marker without a partner, as
// in "5%@ off", is printed along with its modifier and counts towards the column.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAtTable,
    ::testing::Values(
        PrintCase{"AnsiColour", Caller::kAnsiColour, "A", 12, 0, 0, 0, 5, 10, 0, 0,
                  E + "[5;10f" + E + "[1;31;40mA" + E + "[0m", 11},
        PrintCase{"AnsiNoColour", Caller::kAnsiNoColour, "A", 12, 0, 0, 0, 5, 10, 0, 0,
                  E + "[5;10fA" + E + "[0m", 11},
        PrintCase{"Plain", Caller::kPlain, "A", 12, 0, 0, 0, 5, 10, 0, 0, "A", 11},
        PrintCase{"BrightBlinkDoubles", Caller::kAnsiColour, "A", 12, 0, 1, 0, 5, 10, 0, 0,
                  E + "[5;10f" + E + "[1;31;40m" + E + "[5;31;40mA" + E + "[0m", 11},
        PrintCase{"DimBlinkOnce", Caller::kAnsiColour, "A", 4, 0, 1, 0, 5, 10, 0, 0,
                  E + "[5;10f" + E + "[5;31;40mA" + E + "[0m", 11},
        PrintCase{"OutOfRangeColours", Caller::kAnsiColour, "A", 16, 9, 0, 0, 1, 1, 0, 0,
                  E + "[1;1f" + E + "[1;37;40mA" + E + "[0m", 2},
        PrintCase{"BackgroundBlue", Caller::kAnsiColour, "A", 1, 1, 0, 0, 1, 1, 0, 0,
                  E + "[1;1f" + E + "[0;34;44mA" + E + "[0m", 2},
        PrintCase{"BellToTheCaller", Caller::kPlain, "A", 15, 0, 0, 1, 1, 1, 0, 0, "A\a", 2},
        PrintCase{"ClampedPosition", Caller::kAnsiNoColour, "A", 15, 0, 0, 0, 30, 90, 0, 0,
                  E + "[23;80fA" + E + "[0m", 80},
        PrintCase{"BlinkingMarkupCentred", Caller::kAnsiColour, kPress, 12, 0, 0, 0, 23, 1, 1, 1,
                  E + "[23;26f" + E + "[1;31;40m Press (" + E + "[0m" + E + "[1;37;40m" + E +
                      "[5;37;40mENTER" + E + "[0m" + E + "[1;31;40m) to Continue " + E + "[0m",
                  53},
        PrintCase{"MarkupPlainCopy", Caller::kPlain, kPress, 12, 0, 0, 0, 23, 1, 1, 1,
                  " Press (ENTER) to Continue ", 53},
        PrintCase{"MarkupColourOff", Caller::kAnsiNoColour, kPress, 12, 0, 0, 0, 23, 1, 1, 1,
                  E + "[23;26f Press (ENTER) to Continue " + E + "[0m", 53},
        PrintCase{"NestedPairs", Caller::kAnsiColour, "@a^b^c@d", 7, 0, 0, 0, 1, 1, 0, 1,
                  E + "[1;1f" + E + "[0;37;40m" + E + "[0m" + E + "[1;36;40ma" + E + "[0m" + E +
                      "[1;31;40mb" + E + "[0m" + E + "[0;37;40mc" + E + "[0m" + E + "[0;37;40md" +
                      E + "[0m",
                  5},
        PrintCase{"DimAndDimBlink", Caller::kAnsiColour, "*{x{%*~y~", 7, 1, 1, 0, 1, 1, 0, 1,
                  E + "[1;1f" + E + "[5;37;44m" + E + "[0m" + E + "[0;33;44mx" + E + "[0m" + E +
                      "[5;37;44m" + E + "[0m" + E + "[5;34;44my" + E + "[0m" + E + "[5;37;44m" + E +
                      "[0m",
                  3},
        PrintCase{"UnpairedMarkerKeptOnBothCopies", Caller::kAnsiColour, "5%@ off", 7, 0, 0, 0, 1,
                  1, 0, 1, E + "[1;1f" + E + "[0;37;40m5%@ off" + E + "[0m", 8},
        PrintCase{"UnpairedMarkerPlain", Caller::kPlain, "5%@ off", 7, 0, 0, 0, 1, 1, 0, 1,
                  "5%@ off", 8},
        PrintCase{"MarkupOff", Caller::kAnsiNoColour, "@a@", 7, 0, 0, 0, 1, 1, 0, 0,
                  E + "[1;1f@a@" + E + "[0m", 4},
        PrintCase{"Centre78", Caller::kAnsiNoColour, k78, 7, 0, 0, 0, 1, 9, 1, 0,
                  E + "[1;1f" + k78 + E + "[0m", 79},
        PrintCase{"Centre79", Caller::kAnsiNoColour, k79, 7, 0, 0, 0, 1, 9, 1, 0,
                  E + "[1;1f" + k79 + E + "[0m", 80},
        PrintCase{"Centre80", Caller::kAnsiNoColour, k80, 7, 0, 0, 0, 1, 9, 1, 0,
                  E + "[1;1f" + k80 + E + "[0m", 80},
        PrintCase{"Centre81NotCentred", Caller::kAnsiNoColour, k81, 7, 0, 0, 0, 1, 9, 1, 0,
                  E + "[1;9f" + k81 + E + "[0m", 80}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST(PrintAt, LocalScreenGetsTheSameTextButNoBell) {
  TestDoor t;
  door::PrintAt(*t, std::string_view("AB"), 12, 1, 1, 1, 5, 10, 0, 0, 0, 0);
  const auto& screen = t.console->screen();
  // The attribute byte holds blink, background and foreground: 0x80 + 1 * 16 + 12 = 0x9C.
  EXPECT_EQ(screen.At(5, 10), (platform::Cell{'A', 0x9C}));
  EXPECT_EQ(screen.At(5, 11), (platform::Cell{'B', 0x9C}));
  EXPECT_EQ(screen.BellCount(), 0);
  // The bell comes after the closing colour reset, so it is the last byte sent.
  EXPECT_EQ(t.ReadCaller().back(), '\a');
}

TEST(PrintAt, LocalModeSendsNothingAndTheLocalScreenTakesItAlsoWithTheDisplayOff) {
  TestDoorOptions local;
  local.remote = false;
  TestDoor a(local);
  door::PrintAt(*a, std::string_view("Hi"), 15, 0, 0, 0, 2, 3, 0, 0, 0, 0);
  EXPECT_EQ(a.console->screen().At(2, 3).ch, 'H');

  // With the local display off (F9) only the sysop's terminal stops showing it: the
  // local screen, which the watchers see, is kept.
  TestDoorOptions hidden;
  // This door keeps its remote caller, so the bytes sent can be checked next to the local screen.
  hidden.local_display = false;
  TestDoor b(hidden);
  door::PrintAt(*b, std::string_view("Hi"), 15, 0, 0, 0, 2, 3, 0, 0, 0, 0);
  EXPECT_EQ(b.console->screen().At(2, 3).ch, 'H');
  EXPECT_EQ(b.ReadCaller(), E + "[2;3f" + E + "[1;37;40mHi" + E + "[0m");
  // The display setting reaches the terminal through PresentOutput, so it has to run after each
  // change before TerminalShown is checked.
  door::PresentOutput(*b);
  EXPECT_FALSE(b.console->TerminalShown());
  // Flags in the caller record use -1 for on, as ansi_enabled does too.
  b->caller.local_display = -1;
  door::PresentOutput(*b);
  EXPECT_TRUE(b.console->TerminalShown());
}

// Passing a std::string rather than a string_view lets the conversion be written back. -1 lowers
// and 1 raises, and the second call starts from the text the first one lowered.
TEST(PrintAt, CaseConversionChangesTheCallersVariable) {
  TestDoor t({.ansi = false});
  std::string text = "MiXeD 1\x84\x8E";  // code page 437 letters stay as they are
  door::PrintAt(*t, text, 15, 0, 0, 0, 1, 1, 0, 0, -1, 0);
  EXPECT_EQ(text, "mixed 1\x84\x8E");
  door::PrintAt(*t, text, 15, 0, 0, 0, 1, 1, 0, 0, 1, 0);
  EXPECT_EQ(text, "MIXED 1\x84\x8E");
  // Nothing was read in between, so both prints arrive together. The literal works because M is
  // not a hex digit; a letter from A to F straight after \x8E would be taken into the escape.
  EXPECT_EQ(t.ReadCaller(), "mixed 1\x84\x8EMIXED 1\x84\x8E");
}

// Three characters from column 79 would end at 82, but the column is held at 80. The second call
// passes row 0 and column 0, which mean the current position, so its cursor move shows the held
// value.
TEST(PrintAt, ColumnStaysAtEightyAfterTheLastColumn) {
  TestDoor t({.color = false});
  door::PrintAt(*t, std::string_view("abc"), 15, 0, 0, 0, 4, 79, 0, 0, 0, 0);
  EXPECT_EQ(t->state.cursor_col, 80);
  door::PrintAt(*t, std::string_view("d"), 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(t.ReadCaller(), E + "[4;79fabc" + E + "[0m" + E + "[4;80fd" + E + "[0m");
}

// The markup switch is on in this call, yet the @ pair is sent as typed because echo_active is
// set. The flag covers one print: PrintAt clears it, and a caller echoing another key must set it
// again.
TEST(PrintAt, EchoedKeystrokeIsNotMarkup) {
  TestDoor t({.color = false});
  t->state.echo_active = true;
  door::PrintAt(*t, std::string_view("@x@"), 15, 0, 0, 0, 1, 1, 0, 0, 0, 1);
  EXPECT_EQ(t.ReadCaller(), E + "[1;1f@x@" + E + "[0m");
  EXPECT_FALSE(t->state.echo_active);
}

// After the line break the tracked cursor goes from row 3, column 6 to row 4, column 1.
TEST(PrintAt, NewLineFlagMovesToTheNextRow) {
  TestDoor t({.ansi = false});
  door::PrintAt(*t, std::string_view("x"), 15, 0, 0, 0, 3, 5, 1, 0, 0, 0);
  EXPECT_EQ(t.ReadCaller(), "x\r\n");
  EXPECT_EQ(t->state.cursor_row, 4);
  EXPECT_EQ(t->state.cursor_col, 1);
}

// From row 22 the first line reaches row 23 with one break. The other two would pass row 23 and
// send two breaks each, so the caller gets 1 + 2 + 2 = 5, while the tracked row stays at 23.
TEST(NewLines, PastRowTwentyThreeSendsASecondLineBreak) {
  TestDoor t;
  t->state.cursor_row = 22;
  t->state.cursor_col = 7;
  door::NewLines(*t, 3);
  EXPECT_EQ(t.ReadCaller(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(t->state.cursor_row, 23);
  EXPECT_EQ(t->state.cursor_col, 1);

  // An ENTER still in input_text means the caller's terminal already moved down.
  t->state.input_text = "\r";
  // Starting from row 23, two lines would otherwise send four breaks; with the ENTER pending they
  // send two.
  door::NewLines(*t, 2);
  EXPECT_EQ(t.ReadCaller(), "\r\n\r\n");
  door::NewLines(*t, 0);
  EXPECT_EQ(t.ReadCaller(), "");
}

// The window covers rows 1 to 23, so a new line on row 23 scrolls just those rows: "last" moves up
// to row 22, "top" drops out, and the marker put on row 24 stays.
TEST(NewLines, LocalWindowScrollsAboveTheStatusArea) {
  TestDoor t;
  t.console->screen().SetWindow(1, 23);
  t.console->screen().Put(24, 1, {'S', 0x70});
  door::PrintAt(*t, std::string_view("top"), 15, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  door::PrintAt(*t, std::string_view("last"), 15, 0, 0, 0, 23, 1, 0, 0, 0, 0);
  door::NewLines(*t, 1);
  const auto& screen = t.console->screen();
  EXPECT_EQ(screen.RowText(22).substr(0, 4), "last");
  EXPECT_EQ(screen.RowText(1).substr(0, 3), "   ");
  EXPECT_EQ(screen.At(24, 1).ch, 'S');
}

// The clear at the start, before the detection: the drop file's ANSI or colour-graphics
// word gets the ANSI clear, a plain caller the form feed.
TEST(ClearScreen, AtTheStartTheDropFilesWordDecides) {
  struct Case {
    bool ansi, color;
    std::string sent;
  };
  // The second case has colour without ANSI. It gets the escape sequences although ansi_enabled
  // stays 0.
  for (const Case& c : {Case{true, true, E + "[1;37;40m" + E + "[2J"},
                        Case{false, true, E + "[1;37;40m" + E + "[2J"},
                        Case{true, false, E + "[1;37;40m" + E + "[2J"}, Case{false, false, "\f"}}) {
    TestDoor t({.ansi = c.ansi, .color = c.color});
    door::ClearScreenAtStart(*t);
    EXPECT_EQ(t.ReadCaller(), c.sent) << c.ansi << c.color;
    EXPECT_EQ(t->state.cursor_row, 1);
    EXPECT_EQ(t->caller.ansi_enabled, c.ansi ? -1 : 0);  // the detection still decides later
  }
}

// ClearScreen writes the corrected background back through its argument. 9 becomes 1, which is
// blue, sent to the caller as 44 and stored locally as 0x1F, white on blue.
TEST(ClearScreen, NormalisesTheBackgroundAndClearsBothSides) {
  TestDoor t;
  t->state.cursor_row = 9;
  t->state.cursor_col = 9;
  door::PrintAt(*t, std::string_view("old"), 15, 0, 0, 0, 3, 3, 0, 0, 0, 0);
  // This read throws away the bytes of "old", so that the next one returns the clear alone.
  t.ReadCaller();
  int background = 9;
  door::ClearScreen(*t, background);
  EXPECT_EQ(background, 1);
  EXPECT_EQ(t.ReadCaller(), E + "[1;37;44m" + E + "[2J");
  EXPECT_EQ(t->state.cursor_row, 1);
  EXPECT_EQ(t->state.cursor_col, 1);
  const auto& screen = t.console->screen();
  EXPECT_EQ(screen.At(3, 3), (platform::Cell{' ', 0x1F}));
  EXPECT_EQ(screen.At(23, 80).attr, 0x1F);
  // The status area is drawn again below the cleared window.
  EXPECT_NE(screen.At(24, 1).attr, 0x1F);
  EXPECT_EQ(screen.WindowBottom(), 23);

  // Each expected value is the low three bits of the given one, for example 31 & 7 = 7 and 40 & 7
  // = 0.
  for (const auto& [given, normal] :
       std::initializer_list<std::pair<int, int>>{{7, 7}, {15, 7}, {16, 0}, {31, 7}, {40, 0}}) {
    int value = given;
    door::ClearScreen(*t, value);
    EXPECT_EQ(value, normal) << given;
  }
}

TEST(ClearScreen, PlainCallerGetsAFormFeed) {
  TestDoor t({.ansi = false});
  door::ClearScreen(*t, 0);
  EXPECT_EQ(t.ReadCaller(), "\f");
}

// A * or % goes when it stands before a marker, and the marker itself stays. One of each can go,
// in either order, but of "**{" one star remains. The star in "*x" precedes no marker and is kept.
TEST(StripMarkup, RemovesModifiersBeforeMarkersFromStart) {
  std::string text = "*x %@a *%^b %*|c **{d";
  door::StripMarkup(text, 0);
  EXPECT_EQ(text, "*x @a ^b |c *{d");
  std::string later = "*@ *@";
  // Starting at 2 skips the first pair, so its star survives.
  door::StripMarkup(later, 2);
  EXPECT_EQ(later, "*@ @");
}

}  // namespace

// A dim blinking colour only adds blink to the caller's reset state; the local screen must
// show the same colour, also after the status area was redrawn in between.
TEST(PrintAt, DimBlinkShowsTheSameColourOnBothScreens) {
  testing_support::TestDoor td;
  auto& d = *td;
  door::ClearScreen(d, 0);
  // A bright colour goes first, so a bold attribute left on would brighten the blue printed next.
  door::PrintAt(d, std::string_view("+"), 13, 0, 0, 0, 9, 10, 0, 0, 0, 0);
  door::DrawStatusLine(d);
  door::PrintAt(d, std::string_view("*"), 1, 0, 1, 0, 9, 11, 0, 0, 0, 0);

  testing_support::CallerTerminal caller;
  // The terminal model replays the whole byte stream from the clear onwards, because the colour of
  // the second character depends on what earlier sequences left set.
  caller.Feed(td.ReadCaller());
  const testing_support::TerminalCell seen = caller.Cell(9, 11);
  EXPECT_EQ(seen.fg, 1);
  EXPECT_TRUE(seen.blink);
  EXPECT_EQ(d.console.screen().At(9, 11).attr, 0x81);  // blink, blue on black
}
