// The packet format: what is written reads back the same, and a body that is out of
// place anywhere, or past a bound, is refused whole with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/packet/packet.h"

namespace {

using league::Refused;

// Holds the awkward values a packet must carry through: a score of 0 and a name with two blanks in
// a row, which a reader that splits at blanks would lose.
league::Standings SomeStandings() {
  league::Standings s;
  s.league = "Pyramid League";
  s.from = {21, 1, 101, 0};
  s.month = {2026, 12};
  s.sequence = 1798000000;
  s.sent = {2026, 12, 22, 15, 0, 0, 0};
  s.board = "Night Owl";
  s.entries = {{10840, "12-22-2026", "Test Caller"}, {0, "12-01-2026", "Ann  Lee"}};
  return s;
}

// The same player name stands twice with the same score, under two boards. In a table that is
// allowed, as the board tells them apart. The winner is of the month before, and its board is
// among those listed.
league::Table SomeTable() {
  league::Table t;
  t.league = "Pyramid League";
  t.from = {21, 1, 100, 0};
  t.month = {2026, 12};
  t.sequence = 7;
  t.sent = {2026, 12, 22, 16, 0, 0, 0};
  t.winner = league::Winner{{2026, 11}, 9000, "11-30-2026", {21, 1, 102, 0}, "Bob"};
  t.boards = {{{21, 1, 101, 0}, "Night Owl"}, {{21, 1, 102, 0}, "Other Place"}};
  t.entries = {{10840, "12-22-2026", {21, 1, 101, 0}, "Test Caller"},
               {10840, "12-20-2026", {21, 1, 102, 0}, "Test Caller"}};
  return t;
}

TEST(Packet, StandingsReadBackAsWritten) {
  const league::Standings s = SomeStandings();
  const std::string body = league::FormatStandings(s);
  EXPECT_EQ(body,
            "varnok-league 1\nkind standings\nleague Pyramid League\nfrom 21:1/101\nmonth "
            "2026-12\nsequence 1798000000\nsent 2026-12-22 15:00:00\nboard Night Owl\nentries "
            "2\nentry 10840 12-22-2026 Test Caller\nentry 0 12-01-2026 Ann  Lee\n");
  const league::Standings back = league::ParseStandings(body);
  EXPECT_EQ(back.league, s.league);
  EXPECT_EQ(back.from, s.from);
  EXPECT_EQ(back.month, s.month);
  EXPECT_EQ(back.sequence, s.sequence);
  EXPECT_EQ(back.sent, s.sent);
  EXPECT_EQ(back.board, s.board);
  EXPECT_EQ(back.entries, s.entries);
  // The header can be read without knowing the kind beforehand, which is how a reader can choose
  // between ParseStandings and ParseTable.
  const league::PacketHeader h = league::ParseHeader(body);
  EXPECT_EQ(h.kind, "standings");
  EXPECT_EQ(h.sequence, s.sequence);
}

TEST(Packet, TableReadsBackAsWritten) {
  const league::Table t = SomeTable();
  const league::Table back = league::ParseTable(league::FormatTable(t));
  EXPECT_EQ(back.winner, t.winner);
  EXPECT_EQ(back.boards, t.boards);
  EXPECT_EQ(back.entries, t.entries);
  EXPECT_EQ(back.sequence, 7u);
  league::Table none = t;
  // A month without a winner before it must come back as no winner, not as an empty one.
  none.winner.reset();
  EXPECT_FALSE(league::ParseTable(league::FormatTable(none)).winner.has_value());
  // The content leaves the sequence and time out.
  league::Table later = t;
  later.sequence = 8;
  later.sent.hour = 17;
  // Equal content under a new sequence and time lets a caller see that nothing in the table has
  // changed.
  EXPECT_EQ(league::TableContent(later), league::TableContent(t));
  // `later` still has its other sequence and hour, which were shown not to count, so the score
  // alone makes the difference.
  later.entries[0].score = 1;
  EXPECT_NE(league::TableContent(later), league::TableContent(t));
}

// A standings body with one line replaced (or removed, when the replacement is empty).
std::string WithLine(const std::string& body, const std::string& starting,
                     const std::string& line) {
  // Takes the first place where `starting` occurs, so it must be text that is in the body and
  // comes first on the line meant. "entry 0" finds the second entry, "entry 10840" the first, and
  // "entries" the count.
  const size_t at = body.find(starting);
  // One past the newline, so the old line goes together with its end.
  const size_t end = body.find('\n', at) + 1;
  return body.substr(0, at) + (line.empty() ? "" : line + "\n") + body.substr(end);
}

// A way to spoil a good body and a part of the reason the refusal must give. `make` is a plain
// function pointer, so its lambdas capture nothing.
struct BadBody {
  const char* name;
  std::string (*make)(const std::string& body);
  const char* reason;
};

const BadBody kBadStandings[] = {
    {"NoPacketAtAll", [](const std::string&) { return std::string("hello\n"); },
     "not a Varnok league packet"},
    {"NewerVersion",
     [](const std::string& b) { return WithLine(b, "varnok-league", "varnok-league 2"); },
     "version 2 is not understood"},
    {"TableKind", [](const std::string& b) { return WithLine(b, "kind", "kind table"); },
     "a table packet where standings were expected"},
    {"LastLineUnended", [](const std::string& b) { return b.substr(0, b.size() - 1); },
     "the last line has no end"},
    {"CutShort", [](const std::string& b) { return b.substr(0, b.find("entry 0")); },
     "ends before its entry line"},
    {"LineAfterTheEnd", [](const std::string& b) { return b + "entry 1 12-01-2026 Extra\n"; },
     "more lines after line 11"},
    {"BadAddress", [](const std::string& b) { return WithLine(b, "from", "from 21:1:101"); },
     "line 4 is no from line"},
    {"BadMonth", [](const std::string& b) { return WithLine(b, "month", "month 2026-13"); },
     "line 5 is no month line"},
    {"ZeroSequence", [](const std::string& b) { return WithLine(b, "sequence", "sequence 0"); },
     "no sequence line"},
    {"BadStamp",
     [](const std::string& b) { return WithLine(b, "sent", "sent 2026-02-30 15:00:00"); },
     "no sent line"},
    {"NegativeScore",
     [](const std::string& b) { return WithLine(b, "entry 0", "entry -5 12-01-2026 Ann"); },
     "entry (score)"},
    {"ScorePast32Bits",
     [](const std::string& b) { return WithLine(b, "entry 0", "entry 2147483648 12-01-2026 Ann"); },
     "entry (score)"},
    {"DateOfAnotherMonth",
     [](const std::string& b) { return WithLine(b, "entry 0", "entry 5 11-30-2026 Ann"); },
     "entry (date)"},
    {"NoName", [](const std::string& b) { return WithLine(b, "entry 0", "entry 5 12-01-2026 "); },
     "player name"},
    {"NameTwice",
     [](const std::string& b) { return WithLine(b, "entry 0", "entry 5 12-01-2026 Test Caller"); },
     "stands twice"},
    {"CountLarger", [](const std::string& b) { return WithLine(b, "entries", "entries 3"); },
     "ends before its entry line"},
    {"CountSmaller", [](const std::string& b) { return WithLine(b, "entries", "entries 1"); },
     "more lines after line 10"},
    {"TooManyEntries", [](const std::string& b) { return WithLine(b, "entries", "entries 14001"); },
     "past its bounds: 14001 entries, more than 14000"},
    {"NameTooLong",
     [](const std::string& b) {
       return WithLine(b, "entry 0", "entry 5 12-01-2026 " + std::string(41, 'x'));
     },
     "past its bounds: line 11 has a player name of 41 bytes"},
    {"BoardNameTooLong",
     [](const std::string& b) { return WithLine(b, "board", "board " + std::string(21, 'x')); },
     "board name of 21 bytes"},
    {"CrLfLines", [](const std::string& b) { return WithLine(b, "kind", "kind standings\r"); },
     "a standings\r packet"},
    {"NameTwiceOnceCleaned",
     [](const std::string& b) {
       // The two names differ as bytes, but C2 9B and 1B each become one "?", so both read
       // "Evil?Name". Names must therefore be compared after the cleaning; compared before it, the
       // same player would stand twice.
       return WithLine(WithLine(b, "entry 0", "entry 5 12-01-2026 Evil\xc2\x9bName"), "entry 10840",
                       "entry 10840 12-22-2026 Evil\x1bName");
     },
     "stands twice"},
};

// Empty, as it only gives the parameter tests a name and the type of their cases.
class BadStandings : public ::testing::TestWithParam<BadBody> {};

TEST_P(BadStandings, IsRefusedWithItsReason) {
  const std::string body = GetParam().make(league::FormatStandings(SomeStandings()));
  try {
    // The result is dropped: a refusal has to come as an exception, with no half-read standings
    // handed out.
    league::ParseStandings(body);
    ADD_FAILURE() << "taken:\n" << body;
  } catch (const Refused& r) {
    EXPECT_NE(std::string(r.what()).find(GetParam().reason), std::string::npos) << r.what();
  }
}

// The case's name becomes a part of the test's name. Googletest takes letters, digits and
// underscores there and wants each name once, so the names in the table have to keep to that.
INSTANTIATE_TEST_SUITE_P(Packet, BadStandings, ::testing::ValuesIn(kBadStandings),
                         [](const auto& info) { return std::string(info.param.name); });

// Every address an entry or the winner gives must be among the boards, and a board may be listed
// once. The table is made anew for each check, so each refusal has one cause.
TEST(Packet, TableEntriesNameOnlyListedBoards) {
  league::Table t = SomeTable();
  // Score, date and name are all in order here; 21:1/999 is in no board line.
  t.entries.push_back({5, "12-02-2026", {21, 1, 999, 0}, "Zed"});
  EXPECT_THROW(league::ParseTable(league::FormatTable(t)), Refused);
  t = SomeTable();
  t.winner->board = {21, 1, 999, 0};
  EXPECT_THROW(league::ParseTable(league::FormatTable(t)), Refused);
  t = SomeTable();
  // A second line for 21:1/101 would leave open which name belongs to that address.
  t.boards.push_back(t.boards.front());
  EXPECT_THROW(league::ParseTable(league::FormatTable(t)), Refused);
}

TEST(Packet, TerminalControlsInNamesBecomeQuestionMarks) {
  league::Standings s = SomeStandings();
  // The escape and the carriage return are replaced, and the "[2J" between them stays, as it is
  // harmless text without the escape.
  s.entries[0].name = "Evil\x1b[2J\rName";
  s.board = "Night\x07Owl";
  const league::Standings back = league::ParseStandings(league::FormatStandings(s));
  EXPECT_EQ(back.entries[0].name, "Evil?[2J?Name");
  EXPECT_EQ(back.board, "Night?Owl");
  // C1 controls in their UTF-8 form (C2 9B is CSI to a UTF-8 terminal) the same way.
  s.entries[0].name =
      "Evil\xc2\x9b"
      "2J\xc2\x85Name";
  s.board = "Night\xc2\x9bOwl";
  s.league = "Pyramid\xc2\x9b League";
  // Two bytes make one control in this form and become one "?", so C2 9B does not leave a second
  // mark or a stray byte.
  const league::Standings c1 = league::ParseStandings(league::FormatStandings(s));
  EXPECT_EQ(c1.entries[0].name, "Evil?2J?Name");
  EXPECT_EQ(c1.board, "Night?Owl");
  EXPECT_EQ(c1.league, "Pyramid? League");
  // The literal is in two pieces because a hex escape takes in all hex digits that follow: "\x9b2"
  // would be read as one number. The 40 is the most bytes the name may have.
  EXPECT_EQ(league::CleanName("Evil\xc2\x9b"
                              "2J",
                              40),
            "Evil?2J");
  // Bytes of code page 437 above 127 are names like any other.
  s = SomeStandings();
  // 94 alone lies in the range of the C1 controls, but without C2 before it it is a letter of the
  // code page, so cleaning must look at the pair and not at single bytes.
  s.entries[0].name = "J\x94rg \xc9mile";
  EXPECT_EQ(league::ParseStandings(league::FormatStandings(s)).entries[0].name, "J\x94rg \xc9mile");
}

// The bound on entries and the bound on bytes have to fit together: a packet with as many entries
// as allowed must not be refused for its size.
TEST(Packet, FourteenThousandEntriesAreWithinBounds) {
  league::Standings s = SomeStandings();
  s.entries.clear();
  // The number in the name keeps all names apart, as a name given twice would be refused. At its
  // longest a name is 14 + 5 + 20 = 39 bytes, just within the bound of 40.
  for (size_t i = 0; i < league::kMaxEntries; ++i)
    s.entries.push_back({static_cast<int32_t>(i), "12-22-2026",
                         "Player number " + std::to_string(i) + std::string(20, 'x')});
  const std::string body = league::FormatStandings(s);
  EXPECT_LT(body.size(), league::kMaxPacketBytes);
  EXPECT_EQ(league::ParseStandings(body).entries.size(), league::kMaxEntries);
}

}  // namespace
