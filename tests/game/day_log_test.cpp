// The day log: counting the caller's games against the limit, the reset on a new day,
// the notice for a deleted log, and records read as far as they go.
#include <string>
#include <vector>

#include "door/door.h"
#include "game/data_files.h"
#include "tests/game/data_file_fixture.h"

namespace {

using data_file_test::ReadBytes;
using data_file_test::WriteBytes;

// Drives the day log through VARN.USR: a test writes raw records, runs the count or the reset,
// then looks at games_counted, the file's bytes and what the caller was shown. A finished count
// returns normally, while a refusal, a deleted log or a file error ends the run by throwing
// ProgramEnd. Record() adds the line end that FormatUserRecord leaves out, so expected bytes can
// be joined from whole records. The last test needs no door and checks the record parser alone.
std::string Record(const std::string& date, const std::string& name, int count) {
  return game::FormatUserRecord(date, name, count) + "\r\n";
}

// Must equal the test door's date, otherwise records meant as today's would trigger the reset.
constexpr const char* kToday = "12-22-2026";
constexpr const char* kYesterday = "12-21-2026";

class DayLogTest : public data_file_test::DataFileTest {};

TEST_F(DayLogTest, RecordLayout) {
  EXPECT_EQ(Record(kToday, "Test Caller", 1), "\"12-22-2026\",\"Test Caller\",1\r\n");
  game::AppendUserRecord(g());
  game::AppendUserRecord(g());
  // Two games give two lines with count 1; an append does not raise the number in an earlier
  // record.
  EXPECT_EQ(ReadBytes("VARN.USR"),
            Record(kToday, "Test Caller", 1) + Record(kToday, "Test Caller", 1));
}

TEST_F(DayLogTest, CountsTheCallersGamesOfToday) {
  struct Case {
    const char* what;
    std::string log;
    float games_counted;
  };
  std::string others;
  // Ten records of equal length, so cutting the string at half its size below falls between the
  // fifth and sixth record, not inside one.
  for (int i = 0; i < 10; ++i) others += Record(kToday, "Other " + std::to_string(i), 1);
  const Case cases[] = {
      {"two of the caller's among ten others",
       Record(kToday, "Other 0", 0) + others.substr(0, others.size() / 2) +
           Record(kToday, "Test Caller", 1) + others.substr(others.size() / 2) +
           Record(kToday, "Test Caller", 1),
       2},
      {"the count-0 record is no game",
       Record(kToday, "Test Caller", 0) + Record(kToday, "Test Caller", 1) +
           Record(kToday, "Test Caller", 1),
       2},
      {"an empty log", "", 0},
  };
  for (const auto& c : cases) {
    WriteBytes("VARN.USR", c.log);
    game::CountGamesToday(g());  // returns: the game may start
    // The same door serves all cases, so the 0 expected for the empty log after a 2 also shows
    // that each count starts from zero.
    EXPECT_EQ(g().games_counted, c.games_counted) << c.what;
    EXPECT_EQ(ReadBytes("VARN.USR"), c.log) << c.what;
  }
}

// A record cut short (a write that failed halfway on a full disk, a blank line) is no
// record of another day: the day's other games stay and still count.
TEST_F(DayLogTest, ADamagedRecordNeverStartsTheLogAfresh) {
  const std::string today = Record(kToday, "Other", 0) + Record(kToday, "Test Caller", 1);
  for (const std::string& damaged : {std::string("\"12-2\r\n"), std::string("\r\n"),
                                     std::string("junk,\"x\",1\r\n"), std::string(",,1\r\n")}) {
    WriteBytes("VARN.USR", today + damaged + Record(kToday, "Test Caller", 1));
    game::CountGamesToday(g());
    // One game lies before the damaged line and one after it, so 2 proves that reading went on
    // past the damage.
    EXPECT_EQ(g().games_counted, 2) << damaged;
    EXPECT_EQ(ReadBytes("VARN.USR").substr(0, today.size()), today) << damaged;
  }
}

TEST_F(DayLogTest, TheLimitRefusesAtTheThirdRecord) {
  // The record of yesterday after the third game is never read: no reset.
  const std::string log = Record(kToday, "Test Caller", 0) + Record(kToday, "Test Caller", 1) +
                          Record(kToday, "Other", 1) + Record(kToday, "Test Caller", 1) +
                          Record(kToday, "Test Caller", 1) + Record(kYesterday, "Other", 1);
  // With the fixture's limit of 3, the count-0 record and Other's game do not count, so the third
  // game is the fifth record and reading stops just before yesterday's.
  WriteBytes("VARN.USR", log);
  // Queued before the call, since nothing else can type while it runs.
  door().Type("\r\r");
  EXPECT_THROW(game::CountGamesToday(g()), door::ProgramEnd);
  EXPECT_EQ(ReadBytes("VARN.USR"), log);
  EXPECT_NE(door().ReadCaller().find("You have played the maximum number of games for today!"),
            std::string::npos);
}

TEST_F(DayLogTest, ARecordOfAnotherDayStartsTheLogAfresh) {
  WriteBytes("VARN.USR", Record(kYesterday, "Other", 0) + Record(kYesterday, "Test Caller", 1));
  const int64_t before = door().clock.MonotonicMs();
  game::CountGamesToday(g());
  // The whole old log gives way to one record with count 0, which marks the new day without using
  // up a game.
  EXPECT_EQ(ReadBytes("VARN.USR"), Record(kToday, "Test Caller", 0));
  EXPECT_EQ(g().games_counted, 0);
  // The five-second pause of every reset.
  EXPECT_GE(door().clock.MonotonicMs() - before, 4900);
  EXPECT_EQ(door().ReadCaller().find("Inform your Sysop"), std::string::npos);
}

TEST_F(DayLogTest, ADeletedLogIsRecreatedWithANoticeAndTheRunEnds) {
  // Set by hand to reach the notice; the previous test resets without it and the run goes on.
  g().user_file_missing = 1;
  door().Type("\r\r");
  EXPECT_THROW(game::ResetUserFile(g()), door::ProgramEnd);
  EXPECT_EQ(ReadBytes("VARN.USR"), Record(kToday, "Test Caller", 0));
  const std::string caller = door().ReadCaller();
  EXPECT_NE(caller.find("Inform your Sysop that the .USR file was deleted!"), std::string::npos);
}

TEST_F(DayLogTest, AMissingLogDuringTheRunGoesToTheErrorTrap) {
  // No log was written in this fresh directory. A missing file is an error here, unlike an empty
  // one, which counts as 0 games.
  EXPECT_THROW(game::CountGamesToday(g()), door::ProgramEnd);
  const std::string log = ReadBytes("LINTEL.ERR");
  EXPECT_NE(log.find("2530"), std::string::npos) << log;
  EXPECT_NE(log.find("53"), std::string::npos) << log;
}

TEST(UserRecord, ReadAsFarAsItGoes) {
  struct Case {
    const char* line;
    const char* date;
    const char* name;
    float count;
  };
  // Commas and inner quotes belong to the name. A missing or non-numeric count reads as 0. A date
  // without its closing quote is kept as far as it goes, but a name without one is dropped
  // entirely.
  const Case cases[] = {
      {"\"12-22-2026\",\"Test Caller\",1", "12-22-2026", "Test Caller", 1},
      {"\"12-22-2026\",\"Smith, John\",1", "12-22-2026", "Smith, John", 1},
      {"\"12-22-2026\",\"Bob \"Ace\" Jones\",0", "12-22-2026", "Bob \"Ace\" Jones", 0},
      {"\"12-22-2026\",\"Bob\",", "12-22-2026", "Bob", 0},
      {"\"12-22-2026\",\"Bob\",x", "12-22-2026", "Bob", 0},
      {"\"12-22-2026\",\"Bo", "12-22-2026", "", 0},
      {"\"12-22", "12-22", "", 0},
  };
  for (const auto& c : cases) {
    const game::UserRecord r = game::ParseUserRecord(c.line);
    EXPECT_EQ(r.date, c.date) << c.line;
    EXPECT_EQ(r.name, c.name) << c.line;
    EXPECT_EQ(r.count, c.count) << c.line;
  }
}

}  // namespace
