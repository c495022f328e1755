// The league end to end, as three boards run it: a hub (21:1/100) and two members
// (21:1/101 "Night Owl", 21:1/102 "Other Place"), each with its own real binkd on a free
// loopback port, its address, session passwords and BSO outbound. A caller plays on B's
// real varn10; B's varnleague send puts the standings into B's outbound, B's binkd polls
// the hub; the hub's varnleague hub takes them and lists the league table for both
// members; C's binkd polls the hub, C's varnleague receive takes the table, and a caller
// on C's real varn10 sees B's player on the league list. A packet signed by a key the hub
// does not know, put into the hub's inbound, lands in bad/ and changes no table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binkd_node.h"
#include "common/text.h"
#include "door_run.h"
#include "support/league_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::CellCol;
using e2e::CellRow;
using e2e::DoorRun;
using e2e::NumberField;
using testing_support::CallerTerminal;
using testing_support::RunLeague;

const std::map<std::string, std::string> kClock = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}};

struct Site {
  std::string name;
  std::string address;
  std::string board;
  fs::path root;
  fs::path door() const { return root / "door"; }
  fs::path outbound() const { return root / "outb"; }
  fs::path inbound() const { return root / "inb"; }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void SetUpSite(const Site& s) {
  fs::create_directories(s.door());
  fs::create_directories(s.outbound());
  fs::create_directories(s.inbound());
  WriteFile(s.door() / "VARNLEAG.CFG", "League Pyramid League\nAddress " + s.address + "\nBoard " +
                                           s.board + "\nHub 21:1/100\nOutbound " +
                                           s.outbound().string() + "\nInbound " +
                                           s.inbound().string() + "\n");
  WriteFile(s.door() / "VARN.CFG", e2e::ConfigText("0,3,VARN.BUL"));
  WriteFile(s.door() / "DOOR.SYS", e2e::DoorSysText());
  WriteFile(s.door() / "VARN.USR", "\"12-22-2026\",\"Test Caller\",0\r\n");
}

// The hex of a board's public key file.
std::string PublicKeyHex(const Site& s) {
  const std::string text = ReadFile(s.door() / "VARNLEAG.PUB");
  const std::string word = "varnok-public-key ";
  const size_t at = text.find(word);
  return at == std::string::npos ? "" : text.substr(at + word.size(), 64);
}

// A game played to its end on the board: each roll into the pyramid given for it, then
// ENTER under "Thats all folks!" and N to the board's own top list.
void PlayGame(DoorRun& run, const std::vector<std::pair<int, int>>& moves) {
  ASSERT_TRUE(run.WaitForText("Press")) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view the instructions ? y/N"))
      << run.terminal.Screen();
  run.Type("n");
  for (const auto& [number, pyramid] : moves) {
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) {
      return NumberField(t) == " " + std::to_string(number) && t.CursorRow() == 22 &&
             t.CursorCol() == 41;
    })) << run.terminal.Screen();
    run.Type(std::string(1, static_cast<char>('A' + pyramid)));
    ASSERT_TRUE(run.WaitFor([&](const CallerTerminal& t) {
      const uint8_t ch = t.Cell(CellRow(number), CellCol(pyramid, number)).ch;
      return ch == '+' || ch == '*';
    })) << run.terminal.Screen();
  }
  ASSERT_TRUE(run.WaitForText("Thats all folks!")) << run.terminal.Screen();
  run.Type("\r");
  ASSERT_TRUE(run.WaitForText("Would you like to view high scores Y/n ?")) << run.terminal.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("Would you like to view league scores Y/n ?"))
      << run.terminal.Screen();
}

void LeaveTheDoor(DoorRun& run) {
  ASSERT_TRUE(run.WaitForText("Would you like to play another game Y/n ?"))
      << run.terminal.Screen();
  run.Type("n");
  ASSERT_TRUE(run.WaitForText("Press <ENTER> to continue:")) << run.terminal.Screen();
  run.Type("\r");
  EXPECT_EQ(run.WaitForExit(), 0);
}

TEST(LeagueEndToEnd, BsPlayerReachesCsLeagueScreenThroughBinkd) {
  ASSERT_TRUE(fs::exists("/usr/sbin/binkd"))
      << "binkd is missing: tools/install-deps.sh installs it";
  testing_support::TempDir root("varnok-league-e2e");
  const Site hub{"hub", "21:1/100", "Hub BBS", root.path() / "hub"};
  const Site b{"b", "21:1/101", "Night Owl", root.path() / "b"};
  const Site c{"c", "21:1/102", "Other Place", root.path() / "c"};
  for (const Site* s : {&hub, &b, &c}) {
    SetUpSite(*s);
    const auto keygen = RunLeague(s->door(), {"keygen"});
    ASSERT_EQ(keygen.exit_code, 0) << keygen.err;
    EXPECT_NE(keygen.out.find("the hub's members file needs the line: " + s->address + " "),
              std::string::npos)
        << keygen.out;
  }
  WriteFile(hub.door() / "VARNLEAG.MEM", "# the league's members\n" + b.address + " " +
                                             PublicKeyHex(b) + "\n" + c.address + " " +
                                             PublicKeyHex(c) + "\n");
  for (const Site* s : {&b, &c})
    fs::copy_file(hub.door() / "VARNLEAG.PUB", s->door() / "VARNHUB.PUB");

  const std::vector<int> ports = e2e::FreeLoopbackPorts(3);
  e2e::BinkdNode hub_mailer(hub.root / "binkd", hub.address, ports[0], hub.outbound(),
                            hub.inbound(),
                            {{b.address, ports[1], "pwB"}, {c.address, ports[2], "pwC"}});
  e2e::BinkdNode b_mailer(b.root / "binkd", b.address, ports[1], b.outbound(), b.inbound(),
                          {{hub.address, ports[0], "pwB"}});
  e2e::BinkdNode c_mailer(c.root / "binkd", c.address, ports[2], c.outbound(), c.inbound(),
                          {{hub.address, ports[0], "pwC"}});
  for (e2e::BinkdNode* mailer : {&hub_mailer, &b_mailer, &c_mailer})
    ASSERT_TRUE(mailer->StartServer()) << mailer->log();

  // A game on B: pyramid A filled with 1 to 6 and cleared, then four more 1s.
  {
    DoorRun run(b.door(), "VARN.CFG FD",
                {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"},
                 {"VARNOK_TEST_ROLLS", "1,2,3,4,5,6,1,1,1,1"},
                 {"TERM", "dumb"}});
    PlayGame(run, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {1, 1}, {1, 2}, {1, 3}});
    run.Type("n");  // no league table yet
    LeaveTheDoor(run);
  }
  const std::string b_scores = ReadFile(b.door() / "VARN.SCR");
  ASSERT_NE(b_scores.find("\"Test Caller\"\r\n"), std::string::npos) << b_scores;
  const std::string b_score = b_scores.substr(b_scores.find("\"Test Caller\"\r\n") + 15);
  const std::string score = b_score.substr(0, b_score.find('\r'));
  ASSERT_NE(score, "0");

  const auto send = RunLeague(b.door(), {"send"}, kClock);
  ASSERT_EQ(send.exit_code, 0) << send.err;
  EXPECT_NE(send.out.find("standings of 2026-12 (1 players"), std::string::npos) << send.out;
  ASSERT_EQ(b_mailer.Poll(hub.address), 0) << b_mailer.log();
  EXPECT_FALSE(fs::exists(b.outbound() / "00010064.flo"));  // sent and done with

  const auto first_hub = RunLeague(hub.door(), {"hub"}, kClock);
  ASSERT_EQ(first_hub.exit_code, 0) << first_hub.err;
  EXPECT_NE(first_hub.out.find("1 standings taken, 0 ignored, 0 refused"), std::string::npos)
      << first_hub.out;
  EXPECT_NE(first_hub.out.find("listed for 2 members"), std::string::npos) << first_hub.out;

  ASSERT_EQ(c_mailer.Poll(hub.address), 0) << c_mailer.log();
  const auto receive = RunLeague(c.door(), {"receive"}, kClock);
  ASSERT_EQ(receive.exit_code, 0) << receive.err;
  EXPECT_NE(receive.out.find("took the league table of 2026-12"), std::string::npos) << receive.out;

  // A caller on C sees B's player on the league list.
  {
    DoorRun run(c.door(), "VARN.CFG FD",
                {{"VARNOK_TEST_CLOCK", "2026-12-22 15:30:00"},
                 {"VARNOK_TEST_ROLLS", "1,1,1,1,1"},
                 {"TERM", "dumb"}});
    PlayGame(run, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    run.Type("y");
    ASSERT_TRUE(run.WaitForText("Pyramid League - League Top Fourteen")) << run.terminal.Screen();
    ASSERT_TRUE(run.WaitForText("received 12-22-2026 15:00:00")) << run.terminal.Screen();
    const CallerTerminal& t = run.terminal;
    EXPECT_EQ(t.Text(8, 12, 11), "Test Caller") << t.Screen();
    EXPECT_EQ(t.Text(8, 39, 9), "Night Owl") << t.Screen();
    EXPECT_EQ(common::Trim(t.Text(8, 61, 8)), score) << t.Screen();
    run.Type("\r");
    LeaveTheDoor(run);
  }

  // A packet signed by a key the hub does not know, claiming to be B's, put into the
  // hub's inbound: refused, kept in bad/, and the table stays as it was.
  const fs::path forger = root.path() / "forger";
  fs::create_directories(forger / "outb");
  fs::create_directories(forger / "inb");
  WriteFile(forger / "VARNLEAG.CFG",
            "League Pyramid League\nAddress 21:1/101\nBoard Night Owl\n"
            "Hub 21:1/100\nOutbound " +
                (forger / "outb").string() + "\nInbound " + (forger / "inb").string() + "\n");
  WriteFile(forger / "VARN.SCR", "\"12-22-2026\"\r\n\"Mallory\"\r\n999999\r\n");
  ASSERT_EQ(RunLeague(forger, {"keygen"}).exit_code, 0);
  ASSERT_EQ(RunLeague(forger, {"send"}, kClock).exit_code, 0);
  std::string forged_name;
  for (const auto& e : fs::directory_iterator(forger / "outb"))
    if (e.path().extension() == ".vls") forged_name = e.path().filename().string();
  ASSERT_FALSE(forged_name.empty());
  fs::copy_file(forger / "outb" / forged_name, hub.inbound() / forged_name);
  const std::string state = ReadFile(hub.door() / "VARNHUB" / "STATE");
  const std::string table = ReadFile(hub.door() / "VARNHUB" / "TABLE.VLT");
  const auto second_hub = RunLeague(hub.door(), {"hub"}, kClock);
  ASSERT_EQ(second_hub.exit_code, 0) << second_hub.err;
  EXPECT_NE(second_hub.out.find("0 standings taken, 0 ignored, 1 refused"), std::string::npos)
      << second_hub.out;
  EXPECT_TRUE(fs::exists(hub.door() / "bad" / forged_name));
  EXPECT_FALSE(fs::exists(hub.inbound() / forged_name));
  EXPECT_NE(ReadFile(hub.door() / "VARNLEAG.LOG").find("refused " + forged_name),
            std::string::npos);
  EXPECT_NE(ReadFile(hub.door() / "VARNLEAG.LOG").find("signed by an unknown key"),
            std::string::npos);
  EXPECT_EQ(ReadFile(hub.door() / "VARNHUB" / "STATE"), state);
  EXPECT_EQ(ReadFile(hub.door() / "VARNHUB" / "TABLE.VLT"), table);
  EXPECT_EQ(ReadFile(hub.door() / "VARNLEAG.SCR").find("Mallory"), std::string::npos);
  // C's next poll brings nothing new.
  ASSERT_EQ(c_mailer.Poll(hub.address), 0) << c_mailer.log();
  const auto again = RunLeague(c.door(), {"receive"}, kClock);
  EXPECT_NE(again.out.find("no new league table"), std::string::npos) << again.out;
}

}  // namespace
