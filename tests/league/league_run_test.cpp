// The league's commands together, in-process on a fake clock: standings from a member
// to the hub and the table back, newer and older packets, every kind of bad packet, the
// month's close, a member whose outbound is busy, and a delivery cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "league/files/failure.h"
#include "league/files/league_files.h"
#include "league/files/limits.h"
#include "league/hub/delivery.h"
#include "league/hub/hub_store.h"
#include "league/mail/inbound.h"
#include "league/packet/packet.h"
#include "league/packet/signed_packet.h"
#include "tests/league/league_fixture.h"

namespace {

namespace fs = std::filesystem;
using league_test::Board;
using league_test::KeysOf;
using league_test::ReadBytes;
using league_test::WriteBytes;

const common::CivilTime kDecember22{2026, 12, 22, 15, 0, 0, 0};

class LeagueRun : public league_test::LeagueTest {
 protected:
  // varnleague hub on the hub's board at `now`, with `hooks`; its summary line.
  std::string RunHub(const league::HubHooks& hooks, const common::CivilTime& now = kDecember22) {
    fs::current_path(Door(hub));
    platform::FakeClock clock(now);
    league::EventLog log(clock, "hub");
    const std::string summary = league::RunHub(league::ReadConfig(), clock, log, hooks);
    log.Flush();
    fs::current_path(old_);
    return summary;
  }
  fs::path Stored(const Board& board, const std::string& month = "2026-12") {
    return Door(hub) / "VARNHUB" / month / (league::AddressStem(board.address) + ".vls");
  }
  std::vector<std::string> TableNames(const Board& board) {
    std::vector<std::string> names;
    for (const league::LeagueRow& row : TableOf(board).rows) names.push_back(row.name);
    return names;
  }
  league::LeagueTableFile TableOf(const Board& board) {
    return league::ParseTableFile(ReadBytes(Door(board) / "VARNLEAG.SCR"));
  }
  // The hub's state as it is on its disk.
  std::string HubState() { return ReadBytes(Door(hub) / "VARNHUB" / "STATE"); }
  // A standings packet of b's, as b would send it, signed by `keys`.
  std::string Packet(league::Standings s, const league::KeyPair& keys) {
    return league::SignPacket(league::FormatStandings(s), keys);
  }
  league::Standings Standings(league::Month month = {2026, 12}, uint64_t sequence = 5000000000) {
    league::Standings s;
    s.league = "Pyramid League";
    s.from = b.address;
    s.board = b.board_name;
    s.month = month;
    s.sequence = sequence;
    s.sent = kDecember22;
    char date[16];
    std::snprintf(date, sizeof date, "%02d-01-%04d", month.month, month.year);
    s.entries = {{777, date, "Forger"}};
    return s;
  }
  void IntoHubInbound(const league::Standings& s, const std::string& bytes) {
    WriteBytes(Inbound(hub) / league::StandingsFileName(s.league, s.from, s.month), bytes);
  }
};

TEST_F(LeagueRun, AMembersPlayerReachesTheOtherMembersTable) {
  Scores(b, {{"12-22-2026", "Test Caller", 10840}, {"12-20-2026", "Ann", 500}});
  Scores(hub, {{"12-21-2026", "Hubby", 700}});
  EXPECT_NE(Run(b, "send").find("standings of 2026-12 (2 players"), std::string::npos);
  EXPECT_EQ(Mail(b, hub).size(), 1u);
  const std::string summary = Run(hub, "hub");
  EXPECT_NE(summary.find("1 standings taken"), std::string::npos) << summary;
  EXPECT_NE(summary.find("listed for 2 members"), std::string::npos) << summary;
  EXPECT_EQ(InboundCount(hub), 0u);
  EXPECT_EQ(Mail(hub, c).size(), 1u);
  EXPECT_EQ(Mail(hub, b).size(), 1u);
  EXPECT_NE(Run(c, "receive").find("took the league table of 2026-12"), std::string::npos);
  const league::LeagueTableFile table = TableOf(c);
  EXPECT_EQ(table.league, "Pyramid League");
  EXPECT_EQ(table.received, "12-22-2026 15:00:00");
  EXPECT_EQ(table.rows,
            (std::vector<league::LeagueRow>{{10840, "12-22-2026", "Night Owl", "Test Caller"},
                                            {700, "12-21-2026", "Hub BBS", "Hubby"},
                                            {500, "12-20-2026", "Night Owl", "Ann"}}));
  EXPECT_EQ(InboundCount(c), 0u);
  // The hub's own door shows the same table; so does b's; both have the bulletin.
  EXPECT_EQ(TableOf(hub).rows, table.rows);
  Run(b, "receive");
  EXPECT_EQ(TableOf(b).rows, table.rows);
  const std::string bulletin = ReadBytes(Door(c) / "VARNLEAG.BUL");
  EXPECT_NE(bulletin.find("Pyramid League - League Standings"), std::string::npos);
  EXPECT_NE(bulletin.find("Test Caller"), std::string::npos);
  // Nothing new: the hub makes no new table and lists nothing again.
  const std::string state = HubState();
  EXPECT_NE(Run(hub, "hub").find("listed for 0 members"), std::string::npos);
  EXPECT_EQ(HubState(), state);
  EXPECT_FALSE(fs::exists(Outbound(hub) / "00010066.flo"));
}

TEST_F(LeagueRun, NewerStandingsReplaceOlderOnesChangeNothing) {
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send", kDecember22);
  const std::vector<std::string> first = Mail(b, hub);
  ASSERT_EQ(first.size(), 1u);
  const std::string old_packet = ReadBytes(Inbound(hub) / first[0]);
  Run(hub, "hub");
  Scores(b, {{"12-22-2026", "Test Caller", 300}});
  Run(b, "send", {2026, 12, 22, 16, 0, 0, 0});
  Mail(b, hub);
  Run(hub, "hub", {2026, 12, 22, 16, 0, 0, 0});
  Mail(hub, c);
  Run(c, "receive", {2026, 12, 22, 16, 0, 0, 0});
  ASSERT_EQ(TableOf(c).rows.size(), 1u);
  EXPECT_EQ(TableOf(c).rows[0].score, 300);

  // The first packet again (a replay, or the mailer sending it twice): nothing changes.
  const std::string state = HubState();
  WriteBytes(Inbound(hub) / first[0], old_packet);
  WriteBytes(Inbound(hub) / (first[0] + ".1"), old_packet);
  const std::string summary = Run(hub, "hub", {2026, 12, 22, 17, 0, 0, 0});
  EXPECT_NE(summary.find("0 standings taken, 2 ignored, 0 refused"), std::string::npos) << summary;
  EXPECT_EQ(HubState(), state);
  EXPECT_TRUE(Mail(hub, c).empty());
  EXPECT_EQ(InboundCount(hub), 0u);
  EXPECT_TRUE(BadFiles(hub).empty());
  EXPECT_NE(Log(hub).find("are not newer than"), std::string::npos);
}

struct BadCase {
  const char* name;
  // The packet's bytes, made by the test.
  std::string (*make)(LeagueRun& t);
  const char* reason;
};

// Friends of the fixture, so that the cases can build their packets.
class BadPackets : public LeagueRun, public ::testing::WithParamInterface<BadCase> {
 public:
  using LeagueRun::Packet;
  using LeagueRun::Standings;
};

std::string Make(LeagueRun& t, league::Standings s, uint8_t seed);

const BadCase kBadCases[] = {
    {"Unsigned", [](LeagueRun&) { return std::string("varnok-league 1\nkind standings\n"); },
     "unsigned"},
    {"UnknownKey", [](LeagueRun& t) { return Make(t, {}, 9); }, "signed by an unknown key"},
    {"AnotherMembersKey", [](LeagueRun& t) { return Make(t, {}, 3); },
     "signed by the key of 21:1/102, but from 21:1/101"},
    {"AnotherLeague",
     [](LeagueRun& t) {
       league::Standings s;
       s.league = "Other League";
       return Make(t, s, 2);
     },
     "for another league: \"Other League\""},
    {"Malformed",
     [](LeagueRun&) { return league::SignPacket("varnok-league 1\nkind standings\n", KeysOf(2)); },
     "malformed: it ends before its league line"},
    {"PastItsBounds",
     [](LeagueRun& t) {
       std::string body = league::FormatStandings(static_cast<BadPackets&>(t).Standings());
       body.replace(body.find("entries 1"), 9, "entries 99999");
       return league::SignPacket(body, KeysOf(2));
     },
     "past its bounds: 99999 entries"},
    {"Oversized", [](LeagueRun&) { return std::string(league::kMaxPacketBytes + 1, 'x'); },
     "oversized"},
    {"FromTheFuture",
     [](LeagueRun& t) {
       league::Standings s;
       s.month = {2027, 2};
       return Make(t, s, 2);
     },
     "from the future"},
    {"SequencePastTheBound",
     [](LeagueRun& t) {
       auto& bad = static_cast<BadPackets&>(t);
       return bad.Packet(bad.Standings({2026, 12}, 9999999999999999999u), KeysOf(2));
     },
     "from the future: sequence 9999999999999999999 is past"},
    {"FromAClosedMonth",
     [](LeagueRun& t) {
       league::Standings s;
       s.month = {2026, 10};
       return Make(t, s, 2);
     },
     "from a closed month: 2026-10 (closed up to 2026-11)"},
};

// A standings packet of b's: what `s` sets (league, month, sequence) over the defaults,
// signed with the key of `seed`.
std::string Make(LeagueRun& t, league::Standings s, uint8_t seed) {
  auto& bad = static_cast<BadPackets&>(t);
  league::Standings packet = bad.Standings(s.month.year != 0 ? s.month : league::Month{2026, 12});
  if (!s.league.empty()) packet.league = s.league;
  return bad.Packet(packet, KeysOf(seed));
}

TEST_P(BadPackets, GoToBadWithTheirReasonAndChangeNothing) {
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send");
  Mail(b, hub);
  Run(hub, "hub");
  Mail(hub, b);
  Mail(hub, c);
  const std::string state = HubState();
  const std::string table = ReadBytes(Door(hub) / "VARNLEAG.SCR");

  const std::string name =
      league::StandingsFileName("Pyramid League", b.address, {2026, 12}) + ".7";
  WriteBytes(Inbound(hub) / name, GetParam().make(*this));
  const std::string summary = Run(hub, "hub", {2026, 12, 22, 16, 0, 0, 0});
  EXPECT_NE(summary.find("1 refused"), std::string::npos) << summary;
  EXPECT_EQ(BadFiles(hub), std::vector<std::string>{name});
  EXPECT_EQ(InboundCount(hub), 0u);
  const std::string log = Log(hub);
  EXPECT_NE(log.find("refused " + name + " (now bad/" + name + "): " + GetParam().reason),
            std::string::npos)
      << log;
  EXPECT_EQ(HubState(), state);
  EXPECT_EQ(ReadBytes(Door(hub) / "VARNLEAG.SCR"), table);
  EXPECT_TRUE(Mail(hub, c).empty());
}

INSTANTIATE_TEST_SUITE_P(LeagueRun, BadPackets, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeagueRun, TheMonthClosesAtTheHubOnceTheFirstHasPassed) {
  Scores(b, {{"12-30-2026", "Test Caller", 900}});
  Scores(c, {{"12-31-2026", "Bob", 400}});
  Run(b, "send", {2026, 12, 31, 12, 0, 0, 0});
  Run(c, "send", {2026, 12, 31, 12, 0, 0, 0});
  Mail(b, hub);
  Mail(c, hub);
  Run(hub, "hub", {2026, 12, 31, 13, 0, 0, 0});

  // The 1st: members send December's last standings (varnkill has not run yet); the
  // month stays open all day.
  Scores(c, {{"12-31-2026", "Bob", 1400}});
  const std::string sent = Run(c, "send", {2027, 1, 1, 0, 1, 0, 0});
  EXPECT_NE(sent.find("standings of 2026-12"), std::string::npos) << sent;
  EXPECT_NE(sent.find("standings of 2027-01"), std::string::npos) << sent;
  Mail(c, hub);
  const std::string first = Run(hub, "hub", {2027, 1, 1, 12, 0, 0, 0});
  EXPECT_EQ(first.find("closed"), std::string::npos) << first;
  EXPECT_NE(first.find("2 standings taken"), std::string::npos) << first;

  // The 2nd: December is closed, its winner goes with January's table.
  const std::string second = Run(hub, "hub", {2027, 1, 2, 0, 30, 0, 0});
  EXPECT_NE(second.find("closed 2026-12: the league's winner is Bob of Other Place with 1400"),
            std::string::npos)
      << second;
  Mail(hub, b);
  Run(b, "receive", {2027, 1, 2, 1, 0, 0, 0});
  EXPECT_EQ(ReadBytes(Door(b) / "VARNLEAG.WIN"), "2026-12\t1400\t12-31-2026\tOther Place\tBob\r\n");
  EXPECT_EQ(TableOf(b).month, "2027-01");
  EXPECT_FALSE(fs::exists(Door(hub) / "VARNHUB" / "2026-12"));
  EXPECT_EQ(ReadBytes(Door(hub) / "VARNLEAG.WIN"), ReadBytes(Door(b) / "VARNLEAG.WIN"));

  // Later tables carry the same winner; the winners file keeps it once.
  Scores(b, {{"01-02-2027", "Test Caller", 50}});
  Run(b, "send", {2027, 1, 2, 2, 0, 0, 0});
  Mail(b, hub);
  Run(hub, "hub", {2027, 1, 2, 3, 0, 0, 0});
  Mail(hub, b);
  Run(b, "receive", {2027, 1, 2, 4, 0, 0, 0});
  EXPECT_EQ(TableOf(b).rows.size(), 1u);
  EXPECT_EQ(ReadBytes(Door(b) / "VARNLEAG.WIN"), "2026-12\t1400\t12-31-2026\tOther Place\tBob\r\n");

  // December's standings now come too late.
  IntoHubInbound(Standings({2026, 12}, 9000000000),
                 Packet(Standings({2026, 12}, 9000000000), KeysOf(2)));
  Run(hub, "hub", {2027, 1, 2, 5, 0, 0, 0});
  EXPECT_EQ(BadFiles(hub).size(), 1u);
  EXPECT_NE(Log(hub).find("from a closed month: 2026-12"), std::string::npos);
}

TEST_F(LeagueRun, AMemberWhoseOutboundIsBusyGetsTheTableAtTheNextRun) {
  const league::LeagueConfig config = Config(hub);
  const fs::path c_stem = league::NodeStem(config.outbound, 21, c.address);
  // The mailer is in a session with c (binkd's flag names its process: a live one).
  WriteBytes(c_stem.string() + ".bsy", std::to_string(getpid()) + "\n");
  const std::string first = Run(hub, "hub");
  EXPECT_NE(first.find("listed for 1 members, 1 busy"), std::string::npos) << first;
  EXPECT_TRUE(Mail(hub, c).empty());
  fs::remove(c_stem.string() + ".bsy");
  const std::string second = Run(hub, "hub");
  EXPECT_NE(second.find("listed for 1 members"), std::string::npos) << second;
  EXPECT_EQ(Mail(hub, c).size(), 1u);
  // b got the table once: its flow file lists it one time.
  EXPECT_EQ(Mail(hub, b).size(), 1u);
}

TEST_F(LeagueRun, ANewerTableTakesTheUnsentOnesPlace) {
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send");
  Mail(b, hub);
  Run(hub, "hub");  // table for both, not mailed yet
  Scores(b, {{"12-22-2026", "Test Caller", 200}});
  Run(b, "send", {2026, 12, 22, 16, 0, 0, 0});
  Mail(b, hub);
  Run(hub, "hub", {2026, 12, 22, 16, 0, 0, 0});
  const std::vector<std::string> got = Mail(hub, c);
  ASSERT_EQ(got.size(), 1u);  // only the newer one
  Run(c, "receive", {2026, 12, 22, 16, 0, 0, 0});
  EXPECT_EQ(TableOf(c).rows.at(0).score, 200);
  size_t tables = 0;
  for (const auto& e : fs::directory_iterator(Outbound(hub)))
    tables += e.path().extension() == ".vlt";
  EXPECT_EQ(tables, 1u);  // b's, still waiting for its mailer
}

TEST_F(LeagueRun, ADeliveryCutShortIsFinishedWithoutSendingAgain) {
  Run(hub, "hub");
  league::LeagueConfig config = Config(hub);
  fs::current_path(Door(hub));
  const league::HubStore store;
  league::HubState state = store.ReadState();
  const uint64_t sequence = state.table_sequence;
  // As if a run had put the table into both outbounds and was killed before listing
  // them: b's mailer has sent its file meanwhile (it is gone), c's is still there.
  for (const Board* m : {&b, &c}) {
    state.listed.erase(m->address);
    state.linking[m->address] = sequence;
    fs::remove(league::MemberFlowFile(config, m->address));
  }
  fs::remove(league::MemberTablePath(config, b.address, sequence));
  ASSERT_TRUE(fs::exists(league::MemberTablePath(config, c.address, sequence)));
  store.WriteState(state);
  fs::current_path(old_);

  Run(hub, "hub");
  EXPECT_TRUE(Mail(hub, b).empty());  // sent already: not again
  EXPECT_EQ(Mail(hub, c).size(), 1u);
  fs::current_path(Door(hub));
  state = store.ReadState();
  fs::current_path(old_);
  EXPECT_TRUE(state.linking.empty());
  EXPECT_EQ(state.listed[b.address], sequence);
  EXPECT_EQ(state.listed[c.address], sequence);
}

TEST_F(LeagueRun, AMemberTakesOnlyTheHubsNewerTables) {
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send");
  Mail(b, hub);
  Run(hub, "hub");
  const std::vector<std::string> got = Mail(hub, c);
  ASSERT_EQ(got.size(), 1u);
  const std::string table = ReadBytes(Inbound(c) / got[0]);
  Run(c, "receive");
  const std::string kept = ReadBytes(Door(c) / "VARNLEAG.SCR");

  const auto parts = league::SplitSignedPacket(table);
  ASSERT_TRUE(parts.has_value());
  league::Table forged = league::ParseTable(parts->body);
  forged.sequence += 100;
  forged.entries[0].score = 999999;
  const std::string tag_name = league::TableFileName("Pyramid League", c.address, 1);
  WriteBytes(Inbound(c) / (tag_name + ".1"),
             league::SignPacket(league::FormatTable(forged), KeysOf(2)));
  WriteBytes(Inbound(c) / (tag_name + ".2"), table);  // the same table again
  league::Table other = forged;
  other.from = b.address;
  WriteBytes(Inbound(c) / (tag_name + ".3"),
             league::SignPacket(league::FormatTable(other), KeysOf(1)));
  const std::string summary = Run(c, "receive");
  EXPECT_NE(summary.find("no new league table; 2 refused"), std::string::npos) << summary;
  EXPECT_EQ(ReadBytes(Door(c) / "VARNLEAG.SCR"), kept);
  const std::string log = Log(c);
  EXPECT_NE(log.find("signed by an unknown key"), std::string::npos) << log;
  EXPECT_NE(log.find("from 21:1/101, not from the hub 21:1/100"), std::string::npos) << log;
  EXPECT_NE(log.find("is not newer than"), std::string::npos) << log;
  EXPECT_EQ(InboundCount(c), 0u);
}

TEST_F(LeagueRun, EachCommandOnTheRightBoardOnly) {
  EXPECT_NE(Run(hub, "send").find("this board is the hub"), std::string::npos);
  EXPECT_NE(Run(hub, "receive").find("this board is the hub"), std::string::npos);
  EXPECT_THROW(Run(b, "hub"), league::Failure);
  fs::current_path(old_);
  // A member without the hub's key cannot take tables.
  fs::remove(Door(c) / "VARNHUB.PUB");
  EXPECT_THROW(Run(c, "receive"), league::Failure);
  fs::current_path(old_);
  // A members file with a broken line stops the hub before it takes anything.
  WriteBytes(Door(hub) / "VARNLEAG.MEM", MemberLine(b) + "21:1/102 not-a-key\n");
  try {
    Run(hub, "hub");
    ADD_FAILURE();
  } catch (const league::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("VARNLEAG.MEM line 2"), std::string::npos) << f.what();
  }
  fs::current_path(old_);
}

// What the hub checked is what it keeps: a file swapped into the inbound between the check
// and the keep (here at the very point, through the hub's hook) is never kept, and is
// looked at by the next run as what it is.
struct SwapCase {
  const char* name;
  std::string (*make)(LeagueRun& t);
  const char* refused;  // why the next run refuses the swapped file
};

class SwappedPackets : public LeagueRun, public ::testing::WithParamInterface<SwapCase> {
 public:
  using LeagueRun::Packet;
  using LeagueRun::Standings;
};

const SwapCase kSwapCases[] = {
    {"LastMonthsGenuinePacket",
     [](LeagueRun& t) {
       auto& swap = static_cast<SwappedPackets&>(t);
       return swap.Packet(swap.Standings({2026, 11}, 6000000000), KeysOf(2));
     },
     "from a closed month: 2026-11"},
    {"UnsignedWithTheHighestSequence",
     [](LeagueRun& t) {
       auto& swap = static_cast<SwappedPackets&>(t);
       return league::FormatStandings(swap.Standings({2026, 12}, 9999999999999999999u));
     },
     "unsigned"},
};

TEST_P(SwappedPackets, AreNeverKeptAndNeverStopTheHub) {
  Run(hub, "hub", {2026, 12, 2, 12, 0, 0, 0});  // November closed
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send");
  const std::vector<std::string> mailed = Mail(b, hub);
  ASSERT_EQ(mailed.size(), 1u);
  const fs::path inbound_file = Inbound(hub) / mailed[0];
  const std::string checked = ReadBytes(inbound_file);
  const std::string swapped = GetParam().make(*this);
  league::HubHooks hooks;
  hooks.checked = [&](const fs::path& file) {
    // Another file put in its place by rename, as a local attacker would.
    const fs::path aside = Inbound(hub) / ".swap";
    WriteBytes(aside, swapped);
    fs::rename(aside, file);
  };
  const std::string first = RunHub(hooks);
  EXPECT_NE(first.find("1 standings taken"), std::string::npos) << first;
  EXPECT_EQ(ReadBytes(Stored(b)), checked);
  EXPECT_EQ(TableNames(hub), std::vector<std::string>{"Test Caller"});
  // The swapped file is left for the next run, which refuses it into bad/.
  EXPECT_EQ(ReadBytes(inbound_file), swapped);
  EXPECT_NE(Log(hub).find("left " + mailed[0] + " in the inbound"), std::string::npos) << Log(hub);
  const std::string second = Run(hub, "hub", {2026, 12, 22, 16, 0, 0, 0});
  EXPECT_NE(second.find("1 refused"), std::string::npos) << second;
  EXPECT_NE(Log(hub).find(GetParam().refused), std::string::npos) << Log(hub);
  // b is not frozen: its next standings count.
  Scores(b, {{"12-22-2026", "Test Caller", 300}});
  Run(b, "send", {2026, 12, 22, 17, 0, 0, 0});
  Mail(b, hub);
  const std::string third = Run(hub, "hub", {2026, 12, 22, 18, 0, 0, 0});
  EXPECT_NE(third.find("1 standings taken"), std::string::npos) << third;
  ASSERT_EQ(TableOf(hub).rows.size(), 1u);
  EXPECT_EQ(TableOf(hub).rows[0].score, 300);
}

INSTANTIATE_TEST_SUITE_P(LeagueRun, SwappedPackets, ::testing::ValuesIn(kSwapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file in VARNHUB that is not what it should be is left out with a log line, never ends
// the run, and gives way to the board's next standings.
struct StoredCase {
  const char* name;
  std::string (*make)(LeagueRun& t);
  const char* logged;
};

class StoredFiles : public LeagueRun, public ::testing::WithParamInterface<StoredCase> {
 public:
  using LeagueRun::Packet;
  using LeagueRun::Standings;
};

const StoredCase kStoredCases[] = {
    {"LastMonthsGenuinePacket",
     [](LeagueRun& t) {
       auto& st = static_cast<StoredFiles&>(t);
       return st.Packet(st.Standings({2026, 11}, 6000000000), KeysOf(2));
     },
     "it is not that board's standings of that month"},
    {"UnsignedWithTheHighestSequence",
     [](LeagueRun& t) {
       auto& st = static_cast<StoredFiles&>(t);
       return league::FormatStandings(st.Standings({2026, 12}, 9999999999999999999u));
     },
     "it is unsigned"},
    {"AnotherBoardsGenuinePacket",
     [](LeagueRun& t) {
       auto& st = static_cast<StoredFiles&>(t);
       league::Standings s = st.Standings();
       s.from = {21, 1, 102, 0};
       return st.Packet(s, KeysOf(3));
     },
     "its signature does not hold"},
    {"Garbage", [](LeagueRun&) { return std::string(5000, 'x'); }, "it is unsigned"},
    {"SignedButBrokenHalfWay",
     [](LeagueRun& t) {
       auto& st = static_cast<StoredFiles&>(t);
       league::Standings s = st.Standings();
       s.sequence = 1798000000;  // newer than b's next one, within the hub's bound
       s.entries.push_back({999999, "12-02-2026", "Forger Two"});
       std::string body = league::FormatStandings(s);
       body.replace(body.find("entries 2"), 9, "entries 3");  // ends before the third
       return league::SignPacket(body, KeysOf(2));
     },
     "malformed: it ends before its entry line"},
};

TEST_P(StoredFiles, AreLeftOutWithALogLineAndReplaced) {
  Scores(hub, {{"12-21-2026", "Hubby", 700}});
  WriteBytes(Stored(b), GetParam().make(*this));
  const std::string first = Run(hub, "hub");  // never a Failure
  EXPECT_NE(first.find("table"), std::string::npos) << first;
  EXPECT_EQ(TableNames(hub), std::vector<std::string>{"Hubby"});
  EXPECT_NE(Log(hub).find("left out the stored " +
                          (fs::path("VARNHUB") / "2026-12" / "21-1-101.vls").string() + ": " +
                          GetParam().logged),
            std::string::npos)
      << Log(hub);
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send", {2026, 12, 22, 16, 0, 0, 0});
  Mail(b, hub);
  const std::string second = Run(hub, "hub", {2026, 12, 22, 17, 0, 0, 0});
  EXPECT_NE(second.find("1 standings taken"), std::string::npos) << second;
  EXPECT_NE(Log(hub).find("is replaced by what comes"), std::string::npos) << Log(hub);
  EXPECT_EQ(TableNames(hub), (std::vector<std::string>{"Hubby", "Test Caller"}));
}

INSTANTIATE_TEST_SUITE_P(LeagueRun, StoredFiles, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The run that closes a month takes that month's last standings from its inbound first:
// sent on the 1st, in the inbound before the hub's first run of the 2nd.
TEST_F(LeagueRun, TheRunThatClosesAMonthTakesItsLastStandingsFirst) {
  Scores(b, {{"01-30-2027", "Night Caller", 900}});
  Run(b, "send", {2027, 1, 31, 12, 0, 0, 0});
  Mail(b, hub);
  Run(hub, "hub", {2027, 1, 31, 12, 30, 0, 0});
  Scores(c, {{"01-31-2027", "Late Caller", 1500}});
  const std::string sent = Run(c, "send", {2027, 2, 1, 0, 1, 0, 0});
  EXPECT_NE(sent.find("standings of 2027-01"), std::string::npos) << sent;
  Mail(c, hub);
  const std::string closing = Run(hub, "hub", {2027, 2, 2, 0, 30, 0, 0});
  EXPECT_NE(closing.find("2 standings taken, 0 ignored, 0 refused"), std::string::npos) << closing;
  EXPECT_NE(closing.find("closed 2027-01: the league's winner is Late Caller of Other Place with "
                         "1500"),
            std::string::npos)
      << closing;
  const std::string log = Log(hub);
  EXPECT_EQ(log.find("refused"), std::string::npos) << log;
  EXPECT_LT(log.find("took " + league::StandingsFileName("Pyramid League", c.address, {2027, 1})),
            log.find("closed 2027-01"))
      << log;
  // Once closed, the month's standings are refused.
  IntoHubInbound(Standings({2027, 1}, 9000000000),
                 Packet(Standings({2027, 1}, 9000000000), KeysOf(2)));
  Run(hub, "hub", {2027, 2, 2, 1, 30, 0, 0});
  EXPECT_NE(Log(hub).find("from a closed month: 2027-01 (closed up to 2027-01)"),
            std::string::npos);
}

// Sequence numbers end at the receiver's bound (its clock and 26 hours): a board's packet
// at the bound is overtaken by its ordinary ones within that time, and a sender never
// sends past it.
TEST_F(LeagueRun, APacketAtTheSequenceBoundFreezesNoBoard) {
  const uint64_t bound = league::SequenceBound(kDecember22);
  IntoHubInbound(Standings({2026, 12}, bound), Packet(Standings({2026, 12}, bound), KeysOf(2)));
  EXPECT_NE(Run(hub, "hub").find("1 standings taken"), std::string::npos);
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send", {2026, 12, 22, 16, 0, 0, 0});
  Mail(b, hub);
  EXPECT_NE(Run(hub, "hub", {2026, 12, 22, 16, 30, 0, 0}).find("1 ignored"), std::string::npos);
  Run(b, "send", {2026, 12, 23, 17, 0, 1, 0});  // 26 hours and a second after the first
  Mail(b, hub);
  const std::string later = Run(hub, "hub", {2026, 12, 23, 17, 30, 0, 0});
  EXPECT_NE(later.find("1 standings taken"), std::string::npos) << later << Log(hub);
  EXPECT_EQ(TableNames(hub), std::vector<std::string>{"Test Caller"});
}

TEST_F(LeagueRun, ASenderNeverSendsPastTheBound) {
  struct Case {
    const char* sequence_file;
    const char* says;
  };
  const Case cases[] = {
      {"9999999999999999999\r\n", "VARNLEAG.SEQ holds 9999999999999999999, more than 26 hours"},
      {"18446744073709551615\r\n", "VARNLEAG.SEQ is damaged"},  // 2^64 - 1
      {"18446744073709551616\r\n", "VARNLEAG.SEQ is damaged"},  // would wrap
      {"12x\r\n", "VARNLEAG.SEQ is damaged"},
  };
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  for (const Case& c : cases) {
    WriteBytes(Door(b) / "VARNLEAG.SEQ", c.sequence_file);
    try {
      Run(b, "send");
      ADD_FAILURE() << c.sequence_file << " sent";
    } catch (const league::Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.says), std::string::npos) << f.what();
    }
    fs::current_path(old_);
    EXPECT_EQ(ReadBytes(Door(b) / "VARNLEAG.SEQ"), c.sequence_file);  // left for the sysop
    EXPECT_FALSE(fs::exists(Outbound(b) / "00010064.flo"));
    EXPECT_FALSE(fs::exists(Outbound(b) / "00010064.bsy"));
  }
  // The sequence at the bound itself is the last one sent.
  const uint64_t bound = league::SequenceBound(kDecember22);
  WriteBytes(Door(b) / "VARNLEAG.SEQ", std::to_string(bound - 1) + "\r\n");
  EXPECT_NE(Run(b, "send").find("sequence " + std::to_string(bound) + ")"), std::string::npos);
}

// A table whose sequence says more than any member takes (STATE's, after the hub's
// clock was set back) does not hold the league back: the count starts from the clock.
TEST_F(LeagueRun, TheHubsTableCountStartsAgainFromTheClockPastTheBound) {
  Run(hub, "hub");
  fs::current_path(Door(hub));
  const league::HubStore store;
  league::HubState state = store.ReadState();
  state.table_sequence = 9999999999999999990u;
  state.table_digest.clear();
  store.WriteState(state);
  fs::current_path(old_);
  Scores(hub, {{"12-22-2026", "Hubby", 10}});
  Run(hub, "hub", {2026, 12, 22, 16, 0, 0, 0});
  EXPECT_NE(Log(hub).find("the count starts again from the clock"), std::string::npos);
  Mail(hub, c);
  EXPECT_NE(Run(c, "receive", {2026, 12, 22, 16, 5, 0, 0}).find("took the league table"),
            std::string::npos);
}

// Names with terminal controls, C1 in UTF-8 among them, reach no file, log or output as
// such: a hostile member's packet, its player the month's winner.
TEST_F(LeagueRun, TerminalControlsInNamesAreMadeVisibleEverywhere) {
  league::Standings s = Standings({2026, 11}, 1796000000);
  s.entries = {{9000, "11-30-2026",
                "Evil\xc2\x9b"
                "2J\x1b[5mName"}};
  s.board = "Night\xc2\x9bOwl";
  s.sent = {2026, 11, 30, 12, 0, 0, 0};
  IntoHubInbound(s, Packet(s, KeysOf(2)));
  Run(hub, "hub", {2026, 11, 30, 13, 0, 0, 0});
  const std::string summary = Run(hub, "hub", {2026, 12, 2, 0, 30, 0, 0});
  EXPECT_NE(summary.find("winner is Evil?2J?[5mName of Night?Owl"), std::string::npos)
      << summary << Log(hub);
  Mail(hub, c);
  Run(c, "receive", {2026, 12, 2, 1, 0, 0, 0});
  for (const fs::path& file :
       {Door(hub) / "VARNLEAG.LOG", Door(hub) / "VARNLEAG.SCR", Door(hub) / "VARNLEAG.WIN",
        Door(hub) / "VARNLEAG.BUL", Door(c) / "VARNLEAG.WIN", Door(c) / "VARNLEAG.BUL",
        Door(c) / "VARNLEAG.SCR", Door(hub) / "VARNHUB" / "STATE"}) {
    const std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.find("\xc2\x9b"), std::string::npos) << file;
    EXPECT_EQ(bytes.find("\x1b[5m"), std::string::npos) << file;
  }
  EXPECT_NE(ReadBytes(Door(c) / "VARNLEAG.WIN").find("Night?Owl\tEvil?2J?[5mName"),
            std::string::npos);
}

}  // namespace
