// What a board keeps for its door across the month's turn: the last table of the month
// that closed stays as VARNLEAG.FIN once the new month's first table arrives, on every
// member and on the hub's own board; a table of the same month, or a kept table of
// another league, leaves none. And keygen's line on a member and on the hub.
#include <gtest/gtest.h>

#include <string>

#include "league/files/league_files.h"
#include "tests/league/league_fixture.h"

namespace {

namespace fs = std::filesystem;
using league_test::ReadBytes;
using league_test::WriteBytes;

class FinalTable : public league_test::LeagueTest {
 protected:
  league::LeagueTableFile TableIn(const fs::path& path) {
    return league::ParseTableFile(ReadBytes(path));
  }
  // b's and c's standings to the hub, the hub's table back to b.
  void Exchange(const common::CivilTime& now) {
    Run(b, "send", now);
    Run(c, "send", now);
    Mail(b, hub);
    Mail(c, hub);
    common::CivilTime later = now;
    later.minute = 30;
    Run(hub, "hub", later);
    Mail(hub, b);
    later.minute = 45;
    Run(b, "receive", later);
  }
};

TEST_F(FinalTable, TheLastTableOfAMonthStaysOnceTheNextMonthsArrives) {
  Scores(b, {{"12-30-2026", "Test Caller", 900}});
  Scores(c, {{"12-31-2026", "Bob", 400}});
  Exchange({2026, 12, 31, 21, 0, 0, 0});
  EXPECT_FALSE(fs::exists(Door(b) / "VARNLEAG.FIN"));  // no month has turned yet
  Scores(b, {{"12-31-2026", "Test Caller", 1900}});
  Exchange({2026, 12, 31, 22, 0, 0, 0});
  EXPECT_FALSE(fs::exists(Door(b) / "VARNLEAG.FIN"));  // the same month's newer table
  const std::string last_of_december = ReadBytes(Door(b) / "VARNLEAG.SCR");
  ASSERT_EQ(TableIn(Door(b) / "VARNLEAG.SCR").rows.size(), 2u);

  // The 1st, after varnkill: nobody in January yet.
  fs::remove(Door(b) / "VARN.SCR");
  fs::remove(Door(c) / "VARN.SCR");
  fs::remove(Door(hub) / "VARN.SCR");
  Exchange({2027, 1, 1, 1, 0, 0, 0});
  const league::LeagueTableFile january = TableIn(Door(b) / "VARNLEAG.SCR");
  EXPECT_EQ(january.month, "2027-01");
  EXPECT_TRUE(january.rows.empty());
  EXPECT_EQ(ReadBytes(Door(b) / "VARNLEAG.FIN"), last_of_december);
  // The hub's own door keeps its final table as its members do.
  const league::LeagueTableFile at_hub = TableIn(Door(hub) / "VARNLEAG.FIN");
  EXPECT_EQ(at_hub.month, "2026-12");
  EXPECT_EQ(at_hub.rows.size(), 2u);

  // January's later tables leave December's final table as it is.
  Scores(c, {{"01-01-2027", "Bob", 30}});
  Exchange({2027, 1, 1, 2, 0, 0, 0});
  EXPECT_EQ(TableIn(Door(b) / "VARNLEAG.SCR").rows.size(), 1u);
  EXPECT_EQ(ReadBytes(Door(b) / "VARNLEAG.FIN"), last_of_december);
}

TEST_F(FinalTable, AKeptTableOfAnotherLeagueIsNoFinalTable) {
  league::LeagueTableFile old;
  old.league = "Old League";
  old.month = "2026-11";
  old.sequence = 7;
  old.rows = {{5, "11-30-2026", "Somewhere", "Someone"}};
  WriteBytes(Door(b) / "VARNLEAG.SCR", league::FormatTableFile(old));
  Scores(b, {{"12-30-2026", "Test Caller", 900}});
  Exchange({2026, 12, 31, 21, 0, 0, 0});
  EXPECT_EQ(TableIn(Door(b) / "VARNLEAG.SCR").league, "Pyramid League");
  EXPECT_FALSE(fs::exists(Door(b) / "VARNLEAG.FIN"));
}

class Keygen : public league_test::LeagueTest {};

// varnleague keygen says what the key is for: the members-file line on a member, where
// the public key goes on the hub (whose own line in its members file would be ignored).
TEST_F(Keygen, SaysWhatTheKeyIsFor) {
  for (const league_test::Board* board : {&b, &hub}) {
    fs::remove(Door(*board) / "VARNLEAG.KEY");
    fs::current_path(Door(*board));
    const std::string line = league::RunKeygen(league::ReadConfig());
    fs::current_path(old_);
    const std::string key_text = ReadBytes(Door(*board) / "VARNLEAG.PUB");
    const auto key = league::ParsePublicKeyFile(key_text);
    ASSERT_TRUE(key) << key_text;
    EXPECT_NE(key_text.find("Varnok league key of " + league::AddressText(board->address) + " (" +
                            board->board_name + "), league Pyramid League"),
              std::string::npos)
        << key_text;
    if (board == &hub) {
      EXPECT_EQ(line.find("members file needs"), std::string::npos) << line;
      EXPECT_NE(line.find("this board is the league's hub: every member keeps a copy of "
                          "VARNLEAG.PUB as VARNHUB.PUB"),
                std::string::npos)
          << line;
    } else {
      EXPECT_NE(
          line.find("the hub's members file needs the line: 21:1/101 " + league::Hex(key->bytes)),
          std::string::npos)
          << line;
    }
  }
}

}  // namespace
