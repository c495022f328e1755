// The game's three configuration fields, the local defaults and a bad field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/door.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "game/flow.h"
#include "platform/files/files.h"
#include "support/test_door.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TestDoor;

// Feeds configuration files to ReadGameSettings and checks the games per day and bulletin path it
// leaves in g. Each test runs in a temporary directory made current, so the relative names used by
// Write, the reader and ErrorLog meet there. A normal run needs td->config opened and moved past
// the framework's lines first; a local run passes just the command line, and the reader opens the
// file itself.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() : g(*td) {
    char pattern[] = "/tmp/varnok-settings-XXXXXX";
    dir = mkdtemp(pattern);
    old = fs::current_path();
    fs::current_path(dir);
  }
  ~SettingsTest() override {
    // Leave the directory before deleting it, or later relative paths in this process would have
    // no directory to start from.
    fs::current_path(old);
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  // The configuration file as the framework leaves it: open after its four lines.
  void OpenAfterFrameworkLines(const std::string& name) {
    td->config.emplace(fs::path(name));
    for (int i = 0; i < 4; ++i) td->config->Next();
  }
  std::string ErrorLog() {
    std::ifstream in("LINTEL.ERR", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // td must stay declared before g: members are built in declaration order, and g is built from
  // *td.
  TestDoor td;
  game::GameDoor g;
  fs::path dir, old;
};

constexpr const char* kHead = "C:\\BBS\\DOOR.SYS\r\nTest BBS\r\nSys\r\nOp\r\n";

TEST_F(SettingsTest, FieldsEndAtACommaOrTheEndOfALine) {
  struct Case {
    std::string fields;
    float games;
    std::string bulletin;
  };
  // The third case has blanks round the number and a quoted comma, which must not split the path;
  // the last ends with the file, without a line end.
  const Case cases[] = {
      {"0,3,C:\\BBS\\VARN.BUL\r\n", 3, "C:\\BBS\\VARN.BUL"},
      {"1\r\n5\r\n/srv/bbs/varn.bul\r\n", 5, "/srv/bbs/varn.bul"},
      {"0, 2 ,\"/srv/a, b/VARN.BUL\"\n", 2, "/srv/a, b/VARN.BUL"},
      {"0,0\r\nBUL.ANS", 0, "BUL.ANS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Write("VARN.CFG", kHead + c.fields);
    OpenAfterFrameworkLines("VARN.CFG");
    game::ReadGameSettings(g, "VARN.CFG FD");
    EXPECT_EQ(g.max_games_per_day, c.games);
    EXPECT_EQ(g.bulletin_path, c.bulletin);
    EXPECT_FALSE(td->config.has_value());  // closed once read
  }
}

TEST_F(SettingsTest, LocalRunWithoutConfigurationUsesTheDefaults) {
  game::ReadGameSettings(g, "LOCAL");
  EXPECT_EQ(g.max_games_per_day, game::kLocalGamesPerDay);
  EXPECT_EQ(g.bulletin_path, "VARN.BUL");
}

TEST_F(SettingsTest, LocalRunWithConfigurationReadsItsGameFields) {
  Write("VARN.CFG", std::string(kHead) + "0,4,TOP.BUL\r\n");
  game::ReadGameSettings(g, "VARN.CFG local");
  EXPECT_EQ(g.max_games_per_day, 4);
  EXPECT_EQ(g.bulletin_path, "TOP.BUL");
  // GTUSER.BBS has two more framework lines (port and node).
  Write("GT.CFG", "C:\\GT\\GTUSER.BBS\r\nBBS\r\nSys\r\nOp\r\n1\r\n2\r\n0,6,GT.BUL\r\n");
  // Skipping only four lines here would take 1, 2 and 0 as the fields, giving 2 games instead of
  // 6.
  game::ReadGameSettings(g, "GT.CFG LOCAL");
  EXPECT_EQ(g.max_games_per_day, 6);
  EXPECT_EQ(g.bulletin_path, "GT.BUL");
}

TEST_F(SettingsTest, BadGamesPerDayGoesToTheErrorTrap) {
  struct Case {
    std::string fields;
    int error;
    int line;
  };
  // Without a second field the read itself fails with error 62; "many" is read but is no number,
  // so error 13 comes one line number later.
  const Case cases[] = {{"0\r\n", 62, door::error_line::kGame + 10},
                        {"", 62, door::error_line::kGame + 10},
                        {"0,many,VARN.BUL\r\n", 13, door::error_line::kGame + 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The log is compared whole, so a line left by the previous case would spoil the match.
    fs::remove("LINTEL.ERR");
    Write("VARN.CFG", kHead + c.fields);
    TestDoor fresh;  // the error trap runs once per door
    game::GameDoor fresh_game(*fresh);
    fresh->config.emplace(fs::path("VARN.CFG"));
    for (int i = 0; i < 4; ++i) fresh->config->Next();
    EXPECT_THROW(game::ReadGameSettings(fresh_game, "VARN.CFG"), door::ProgramEnd);
    EXPECT_EQ(ErrorLog(), door::ErrorLogLine(c.error, c.line, fresh.clock.Now()));
  }
}

}  // namespace
