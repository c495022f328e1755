// The three-line entry format of the score and winners files, read from damaged files as
// far as they go, and the score as shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/score_file.h"

namespace {

using common::FormatScoreEntry;
using common::FormatScoreFile;
using common::ParseScoreFile;
using common::QuotedValue;
using common::ScoreEntry;
using common::ScoreText;
using Entries = std::vector<ScoreEntry>;

TEST(ScoreFile, FormatIsThreeCrLfLines) {
  // Date and name are quoted, the score is bare: 750 has no leading blank, unlike the score as
  // shown by ScoreText.
  EXPECT_EQ(FormatScoreEntry({"03-15-1994", "John Smith", 750}),
            "\"03-15-1994\"\r\n\"John Smith\"\r\n750\r\n");
  EXPECT_EQ(FormatScoreEntry({"03-15-1994", "Neg", -20}), "\"03-15-1994\"\r\n\"Neg\"\r\n-20\r\n");
  EXPECT_EQ(FormatScoreFile({}), "");
}

TEST(ScoreFile, RoundTrip) {
  // The entries are picked for what could get lost on the way back: quotes inside a name, which
  // are written without an escape, an empty name, whose line still holds its two quotes and so is
  // not blank, and a zero and a negative score.
  const Entries entries = {{"03-15-1994", "John Smith", 750},
                           {"03-16-1994", "Bob \"Ace\" Jones", 0},
                           {"03-17-1994", "", -5}};
  EXPECT_EQ(ParseScoreFile(FormatScoreFile(entries)), entries);
}

TEST(ScoreFile, DamagedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
  };
  // An entry needs its date and name; a missing or unreadable score counts as 0, and one past 32
  // bits is clamped. So a file ending after Bob's name still yields Bob with 0, while one ending
  // after the date yields nothing for it. Where the name is missing, the parser must not take the
  // next date as the score: the broken entry is dropped and Bob's is read whole. "3rd Player"
  // stays a name although it starts with a digit.
  const Case cases[] = {
      {"empty", "", {}},
      {"bare LF line ends", "\"01-02-1994\"\n\"Ann\"\n10\n", {{"01-02-1994", "Ann", 10}}},
      {"no final line end", "\"01-02-1994\"\r\n\"Ann\"\r\n10", {{"01-02-1994", "Ann", 10}}},
      {"last entry lacks its score",
       "\"01-02-1994\"\r\n\"Ann\"\r\n10\r\n\"01-03-1994\"\r\n\"Bob\"\r\n",
       {{"01-02-1994", "Ann", 10}, {"01-03-1994", "Bob", 0}}},
      {"last entry has only a date",
       "\"01-02-1994\"\r\n\"Ann\"\r\n10\r\n\"01-03-1994\"\r\n",
       {{"01-02-1994", "Ann", 10}}},
      {"score not a number", "\"01-02-1994\"\r\n\"Ann\"\r\nlots\r\n", {{"01-02-1994", "Ann", 0}}},
      {"score with junk after it",
       "\"01-02-1994\"\r\n\"Ann\"\r\n 120 pts\r\n",
       {{"01-02-1994", "Ann", 120}}},
      {"score beyond 32 bits",
       "\"01-02-1994\"\r\n\"Ann\"\r\n99999999999\r\n",
       {{"01-02-1994", "Ann", std::numeric_limits<int32_t>::max()}}},
      {"name with a double quote",
       "\"01-02-1994\"\r\n\"Bob \"Ace\" Jones\"\r\n5\r\n",
       {{"01-02-1994", "Bob \"Ace\" Jones", 5}}},
      {"blank lines after the last entry make no entry",
       "\"01-02-1994\"\r\n\"Ann\"\r\n5\r\n\r\n\r\n\r\n",
       {{"01-02-1994", "Ann", 5}}},
      {"blank line between entries",
       "\"01-02-1994\"\r\n\"Ann\"\r\n5\r\n\r\n\"01-03-1994\"\r\n\"Bob\"\r\n6\r\n",
       {{"01-02-1994", "Ann", 5}, {"01-03-1994", "Bob", 6}}},
      {"unquoted lines", "01-02-1994\r\n  Ann  \r\n5\r\n", {{"01-02-1994", "Ann", 5}}},
      {"unquoted name starting with a digit",
       "01-02-1994\r\n3rd Player\r\n5\r\n\"01-03-1994\"\r\n\"Bob\"\r\n6\r\n",
       {{"01-02-1994", "3rd Player", 5}, {"01-03-1994", "Bob", 6}}},
      {"a date and a score without the name",
       "\"01-02-1994\"\r\n 500 \r\n\"01-03-1994\"\r\n\"Bob\"\r\n6\r\n",
       {{"01-03-1994", "Bob", 6}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseScoreFile(c.bytes), c.entries) << c.what;
}

// Taking the last quote as the end, not the next one, is what lets a name with quotes inside
// survive the round trip: "a"b" gives a"b.
TEST(QuotedValue, BetweenFirstAndLastQuote) {
  EXPECT_EQ(QuotedValue("\"John\""), "John");
  EXPECT_EQ(QuotedValue("  \"John\"  "), "John");
  EXPECT_EQ(QuotedValue("\"\""), "");
  EXPECT_EQ(QuotedValue("\"a\"b\""), "a\"b");
  EXPECT_EQ(QuotedValue("\"John"), "\"John");  // one quote: the trimmed line
}

TEST(ScoreText, AtLeastEightCharactersNeverCut) {
  struct Case {
    long long score;
    const char* text;
  };
  // Eight is a minimum width, and a number that is not negative keeps at least one blank before
  // it. 750 is padded to eight characters, -1234567 fills them exactly, and 12345678 grows to nine
  // because of its blank.
  const Case cases[] = {
      {750, "     750"},         {0, "       0"},         {-5, "      -5"},
      {1234567, " 1234567"},     {12345678, " 12345678"}, {-1234567, "-1234567"},
      {123456789, " 123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScoreText(c.score), c.text) << c.score;
}

}  // namespace
