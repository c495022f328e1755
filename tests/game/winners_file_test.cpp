// The winners file: the placeholder when it is missing, and last month's winner.
#include <string>

#include "door/door.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::ReadBytes;
using data_file_test::WriteBytes;

// Checks that a missing winners file is created with a placeholder, that an existing one is left
// alone, and what reading puts in the game's last_winner fields. Creation comes before reading,
// because a read with no file ends the program.
class WinnersFileTest : public data_file_test::DataFileTest {};

TEST_F(WinnersFileTest, MissingFileGetsThePlaceholder) {
  game::CreateWinnersFile(g());
  EXPECT_EQ(ReadBytes("VARN.WIN"), "\"12-22-2026\"\r\n\"No Winner\"\r\n0\r\n");
  game::ReadWinnersFile(g());
  EXPECT_EQ(g().last_winner_name, "No Winner");
  EXPECT_EQ(g().last_winner_score, 0);
  EXPECT_EQ(g().last_winner_score_text, " 0");
}

TEST_F(WinnersFileTest, WinnerIsRead) {
  struct Case {
    std::string bytes;
    const char* name;
    int32_t score;
    const char* text;
  };
  // The text form keeps a blank where a minus sign would stand: 4520 gives " 4520", -5 gives "-5".
  // The short files come last, so a score or name left over from the row before would show.
  const Case cases[] = {
      {"\"11-30-2026\"\r\n\"Jane Doe\"\r\n4520\r\n", "Jane Doe", 4520, " 4520"},
      {"\"11-30-2026\"\r\n\"Nobody Scored\"\r\n0\r\n", "Nobody Scored", 0, " 0"},
      {"\"11-30-2026\"\n\"Neg\"\n-5\n", "Neg", -5, "-5"},
      {"\"11-30-2026\"\r\n\"Cut Short\"\r\n", "Cut Short", 0, " 0"},
      {"\"11-30-2026\"\r\n", "No Winner", 0, " 0"},
  };
  for (const auto& c : cases) {
    WriteBytes("varn.win", c.bytes);
    game::CreateWinnersFile(g());  // an existing file, in any case, stays as it is
    EXPECT_EQ(ReadBytes("varn.win"), c.bytes);
    game::ReadWinnersFile(g());
    EXPECT_EQ(g().last_winner_name, c.name);
    EXPECT_EQ(g().last_winner_score, c.score);
    EXPECT_EQ(g().last_winner_score_text, c.text);
  }
}

TEST_F(WinnersFileTest, UnreadableFileGoesToTheErrorTrap) {
  // Nothing was created first, so the read finds no file.
  EXPECT_THROW(game::ReadWinnersFile(g()), door::ProgramEnd);
  EXPECT_NE(ReadBytes("LINTEL.ERR").find("2540"), std::string::npos);
}

}  // namespace
