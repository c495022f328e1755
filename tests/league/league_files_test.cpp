// The files a member keeps for its door, as the door reads them.
#include <gtest/gtest.h>

#include "league/files/league_files.h"

namespace {

// Checks the text of the league table and winners files by formatting values and parsing them
// back, and by parsing damaged text directly. The parsers' second argument caps the rows kept; a
// table's sequence is still read at a cap of 0.
TEST(LeagueFiles, TableFileReadsBackAndStopsWhereAsked) {
  league::LeagueTableFile t;
  t.league = "Pyramid League";
  t.month = "2026-12";
  t.sequence = 1798000100;
  t.made = "12-22-2026 16:00:00";
  t.received = "12-22-2026 16:05:00";
  t.rows = {{10840, "12-22-2026", "Night Owl", "Test Caller"}, {5, "12-01-2026", "B", "A b c"}};
  const std::string text = league::FormatTableFile(t);
  EXPECT_EQ(text.substr(0, 21), "Varnok league table\r\n");
  EXPECT_EQ(league::ParseTableFile(text), t);
  EXPECT_EQ(league::ParseTableFile(text, 1).rows.size(), 1u);
  EXPECT_EQ(league::ParseTableFile(text, 0).sequence, t.sequence);
}

TEST(LeagueFiles, DamagedLinesAreSkipped) {
  // Dropped in turn are a negative score, a line of three fields and a row with an empty name. The
  // row scoring 8 counts although it ends in a bare line feed, and \x1a ends the text before the
  // 9. The literal is split there because \x1a9 would be read as one escape.
  const league::LeagueTableFile t = league::ParseTableFile(
      "League\tX\r\nSequence\tnot a number\r\n-5\t12-01-2026\tB\tName\r\n1\t2\t3\r\n"
      "7\t12-01-2026\tB\t\r\n8\t12-01-2026\tB\tGood\n\x1a"
      "9\t12-01-2026\tB\tAfter the end\r\n");
  EXPECT_EQ(t.league, "X");
  EXPECT_EQ(t.sequence, 0u);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].name, "Good");
}

TEST(LeagueFiles, WinnersNewestFirst) {
  const std::vector<league::LeagueWinner> w = {
      {"2026-12", 1400, "12-31-2026", "Other Place", "Bob"},
      {"2026-11", 9, "11-02-2026", "Night Owl", "Ann"}};
  const std::string text = league::FormatWinnersFile(w);
  EXPECT_EQ(text,
            "2026-12\t1400\t12-31-2026\tOther Place\tBob\r\n"
            "2026-11\t9\t11-02-2026\tNight Owl\tAnn\r\n");
  EXPECT_EQ(league::ParseWinnersFile(text), w);
  EXPECT_EQ(league::ParseWinnersFile(text, 1).size(), 1u);
  EXPECT_TRUE(league::ParseWinnersFile("garbage\r\n").empty());
}

}  // namespace
