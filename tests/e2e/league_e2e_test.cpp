// The league end to end, as three boards run it: a hub (21:1/100) and two members
// (21:1/101 "Night Owl", 21:1/102 "Other Place"), each with its own real binkd on a free
// loopback port, its address, session passwords and BSO outbound. A caller plays on B's
// real varn10; B's varnleague send puts the standings into B's outbound, B's binkd polls
// the hub; the hub's varnleague hub takes them and lists the league table for both
// members; C's binkd polls the hub, C's varnleague receive takes the table, and a caller
// on C's real varn10 sees B's player on the league list. A packet signed by a key the hub
// does not know, put into the hub's inbound, lands in bad/ and changes no table.
//
// Then the same three boards as a new sysop sets them up from the README alone, over the
// turn of a month: binkd from the README's configurations, each board made by the
// README's varnok-setup command, the README's crontab lines run as cron runs them (they
// print nothing when all goes well), and a member on the 1st of a month, whose league
// screen shows the month that closed, and the day after, when the hub has named its
// winner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "binkd_node.h"
#include "common/text.h"
#include "door_run.h"
#include "league/files/league_files.h"
#include "league_test_files.h"
#include "readme_recipes.h"
#include "support/league_process.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::CellCol;
using e2e::CellRow;
using e2e::DoorRun;
using e2e::NumberField;
using e2e::ReadFile;
using e2e::WriteFile;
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

// The README's binkd configuration of a board: the hub's (21:1/100), the member's
// (21:1/101), or for 21:1/102 the member's with that address and the password the hub's
// configuration gives 21:1/102. This machine's folders stand for /var/spool/ftn and
// /var/log/binkd, and the hub's loopback port for its host name.
std::string BinkdText(const Site& s, const std::string& address, const std::vector<int>& ports) {
  const std::string hub_text =
      e2e::BlockWithLine(e2e::ReadmeSection("Running a hub"), "address 21:1/100@fidonet");
  std::string text = hub_text;
  if (address != "21:1/100") {
    text = e2e::BlockWithLine(e2e::ReadmeSection("Joining a league"), "address 21:1/101@fidonet");
    if (address != "21:1/101") {
      std::string password, member_password;
      for (const std::string& line : e2e::Lines(hub_text)) {
        const std::vector<std::string> words = e2e::ShellWords(line);
        if (words.size() == 4 && words[0] == "node" && words[1] == "21:1/101@fidonet")
          member_password = words[3];
        if (words.size() == 4 && words[0] == "node" && words[1] == address + "@fidonet")
          password = words[3];
      }
      text = e2e::Replaced(e2e::Replaced(text, "21:1/101", address), member_password, password);
    }
    text = e2e::Replaced(text, "hub.example.org", "127.0.0.1:" + std::to_string(ports[0]));
  }
  fs::create_directories(s.root / "ftn" / "insecure");
  fs::create_directories(s.root / "log");
  text = e2e::Replaced(text, "/var/spool/ftn/outb", s.outbound().string());
  text = e2e::Replaced(text, "/var/spool/ftn/inb", s.inbound().string());
  text = e2e::Replaced(text, "/var/spool/ftn/", (s.root / "ftn").string() + "/");
  return e2e::Replaced(text, "/var/log/binkd/", (s.root / "log").string() + "/");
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
    // The hub's own key goes to the members as VARNHUB.PUB, not into its members file.
    EXPECT_NE(
        keygen.out.find(s == &hub ? "this board is the league's hub: every member keeps a "
                                    "copy of VARNLEAG.PUB as VARNHUB.PUB"
                                  : "the hub's members file needs the line: " + s->address + " "),
        std::string::npos)
        << keygen.out;
  }
  WriteFile(hub.door() / "VARNLEAG.MEM", "# the league's members\n" + b.address + " " +
                                             PublicKeyHex(b) + "\n" + c.address + " " +
                                             PublicKeyHex(c) + "\n");
  for (const Site* s : {&b, &c})
    fs::copy_file(hub.door() / "VARNLEAG.PUB", s->door() / "VARNHUB.PUB");

  const std::vector<int> ports = e2e::FreeLoopbackPorts(3);
  e2e::BinkdNode hub_mailer(hub.root / "binkd", BinkdText(hub, "21:1/100", ports), ports[0]);
  e2e::BinkdNode b_mailer(b.root / "binkd", BinkdText(b, "21:1/101", ports), ports[1]);
  e2e::BinkdNode c_mailer(c.root / "binkd", BinkdText(c, "21:1/102", ports), ports[2]);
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

  const auto send = RunLeague(b.door(), {"-v", "send"}, kClock);
  ASSERT_EQ(send.exit_code, 0) << send.err;
  EXPECT_NE(send.out.find("standings of 2026-12 (1 players"), std::string::npos) << send.out;
  ASSERT_EQ(b_mailer.Poll(hub.address), 0) << b_mailer.log();
  EXPECT_FALSE(fs::exists(b.outbound() / "00010064.flo"));  // sent and done with

  const auto first_hub = RunLeague(hub.door(), {"hub", "-v"}, kClock);
  ASSERT_EQ(first_hub.exit_code, 0) << first_hub.err;
  EXPECT_NE(first_hub.out.find("1 standings taken, 0 ignored, 0 refused"), std::string::npos)
      << first_hub.out;
  EXPECT_NE(first_hub.out.find("listed for 2 members"), std::string::npos) << first_hub.out;

  ASSERT_EQ(c_mailer.Poll(hub.address), 0) << c_mailer.log();
  const auto receive = RunLeague(c.door(), {"-v", "receive"}, kClock);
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
  const auto second_hub = RunLeague(hub.door(), {"-v", "hub"}, kClock);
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
  const auto again = RunLeague(c.door(), {"-v", "receive"}, kClock);
  EXPECT_NE(again.out.find("no new league table"), std::string::npos) << again.out;
}

// A board of the README's walk-through: its machine's folders in a folder of the test.
struct Board {
  std::string address;
  fs::path root;
  std::string caller;  // who plays there
  fs::path door() const { return root / "opt-varnok"; }
  fs::path ftn() const { return root / "ftn"; }
  fs::path binkd_config() const { return root / "binkd" / "binkd.cfg"; }
};

const std::string kMemberPassword = "Se55ionPw";

// A README text as it stands on the board's machine: the test's folders for the README's
// (/opt/varnok, /var/spool/ftn, /var/log/binkd, /etc/binkd/binkd.cfg), and the drop file
// the test's caller comes with (a DOOR.SYS of the caller on standard I/O) for the
// README's DOOR32.SYS. For the second member, 21:1/102 "Other Place", the README's member
// with that address, name and the session password the hub's configuration gives it.
std::string OnBoard(std::string text, const Board& board) {
  text =
      e2e::Replaced(text, "/sbbs/node%N/DOOR32.SYS", (board.root / "node%N" / "DOOR.SYS").string());
  text = e2e::Replaced(text, "/opt/varnok", board.door().string());
  text = e2e::Replaced(text, "/var/spool/ftn", board.ftn().string());
  text = e2e::Replaced(text, "/var/log/binkd", (board.root / "log").string());
  text = e2e::Replaced(text, "/etc/binkd/binkd.cfg", board.binkd_config().string());
  if (board.address == "21:1/102") {
    std::string password;
    for (const std::string& line : e2e::Lines(
             e2e::BlockWithLine(e2e::ReadmeSection("Running a hub"), "address 21:1/100@fidonet"))) {
      const std::vector<std::string> words = e2e::ShellWords(line);
      if (words.size() == 4 && words[0] == "node" && words[1] == "21:1/102@fidonet")
        password = words[3];
    }
    text = e2e::Replaced(text, "21:1/101", "21:1/102");
    text = e2e::Replaced(text, "Night Owl", "Other Place");
    text = e2e::Replaced(text, kMemberPassword, password);
  }
  return text;
}

class ReadmeLeague : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/sbin/binkd"))
        << "binkd is missing: tools/install-deps.sh installs it";
    e2e::MakeProgramFolder(programs_, {"varnleague", "varnkill"});
    for (const Board* board : {&hub_, &b_, &c_}) {
      for (const char* folder : {"ftn/outb", "ftn/inb", "ftn/insecure", "log", "binkd", "node1"})
        fs::create_directories(board->root / folder);
      WriteFile(board->root / "node1" / "DOOR.SYS",
                e2e::Replaced(e2e::DoorSysText(), "Test Caller", board->caller));
    }
  }

  // The README's varnok-setup command of the section, run on the board; what it printed.
  std::string Setup(const Board& board, const std::string& section) {
    std::vector<std::string> words = e2e::ShellWords(
        OnBoard(e2e::CommandInBlock(e2e::ReadmeSection(section), "varnok-setup"), board));
    EXPECT_EQ(words.front(), "varnok-setup");
    words.erase(words.begin());
    // The build tree has no share/varnok: the instructions screen from the source.
    words.insert(words.begin(),
                 {"--instructions", std::string(VARNOK_SOURCE_DIR) + "/game/VARN.ANS"});
    testing_support::ProgramRun run;
    run.program = fs::path(VARNOK_BUILD_DIR) / "varnok-setup";
    run.args = words;
    run.directory = board.root;
    run.env = {{"VARNOK_TEST_CLOCK", "2026-12-31 20:00:00"}};
    const testing_support::ProgramResult result = testing_support::RunProgram(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  }

  // The README's crontab line of `schedule` in `section`, run on the board at `when` as
  // cron runs it, with the build's programs first on PATH. It must print nothing: cron
  // would mail it.
  void Cron(const Board& board, const std::string& section, const std::string& schedule,
            const std::string& when) {
    const std::string command =
        OnBoard(e2e::CrontabCommand(e2e::ReadmeSection(section), schedule), board);
    const e2e::ShellResult result = e2e::RunShell(
        command, {{"PATH", programs_.string() + ":/usr/bin:/bin"}, {"VARNOK_TEST_CLOCK", when}});
    EXPECT_EQ(result.exit_code, 0) << board.address << " at " << when << ": " << command << "\n"
                                   << result.output;
    EXPECT_EQ(result.output, "") << board.address << " at " << when << ": " << command;
  }
  void Members(const std::string& when) {
    for (const Board* board : {&b_, &c_}) Cron(*board, "Joining a league", "0 * * * *", when);
  }
  void Hub(const std::string& when) { Cron(hub_, "Running a hub", "30 * * * *", when); }
  void Maintenance(const std::string& when) {
    for (const Board* board : {&b_, &c_}) Cron(*board, "Daily maintenance", "5 0 * * *", when);
  }

  std::unique_ptr<DoorRun> Door(const Board& board, const std::string& when,
                                const std::string& rolls) {
    return std::make_unique<DoorRun>(
        board.door(), "VARN1.CFG FD",
        std::map<std::string, std::string>{
            {"VARNOK_TEST_CLOCK", when}, {"VARNOK_TEST_ROLLS", rolls}, {"TERM", "dumb"}});
  }

  testing_support::TempDir root_{"varnok-readme-league"};
  const fs::path programs_ = root_.path() / "bin";
  const Board hub_{"21:1/100", root_.path() / "hub", "Hub Player"};
  const Board b_{"21:1/101", root_.path() / "b", "Test Caller"};
  const Board c_{"21:1/102", root_.path() / "c", "Bob Other"};
};

// The lines after `heading` in varnok-setup's output, up to a line that is not indented.
std::vector<std::string> PrintedBlock(const std::string& out, const std::string& heading) {
  std::vector<std::string> block;
  const std::vector<std::string> lines = e2e::Lines(out);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(heading) == std::string::npos) continue;
    for (size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j)
      block.push_back(lines[j].substr(2));
    break;
  }
  return block;
}

TEST_F(ReadmeLeague, SetUpFromTheReadmeOverTheTurnOfAMonth) {
  // Each board as the README makes it, its key pair with it.
  const std::string hub_out = Setup(hub_, "Running a hub");
  const std::string b_out = Setup(b_, "Joining a league");
  const std::string c_out = Setup(c_, "Joining a league");
  std::string members = "# Pyramid League members\n";
  for (const std::string* out : {&b_out, &c_out}) {
    const std::vector<std::string> line = PrintedBlock(*out, "line of the hub's members file:");
    ASSERT_EQ(line.size(), 1u) << *out;
    members += line.front() + "\n";
  }
  EXPECT_NE(members.find("21:1/101 "), std::string::npos) << members;
  EXPECT_NE(members.find("21:1/102 "), std::string::npos) << members;
  EXPECT_EQ(PrintedBlock(hub_out, "line of the hub's members file:").size(), 0u) << hub_out;
  WriteFile(hub_.door() / "VARNLEAG.MEM", members);
  for (const Board* member : {&b_, &c_})
    fs::copy_file(hub_.door() / "VARNLEAG.PUB", member->door() / "VARNHUB.PUB");

  // What varnok-setup prints is what the README shows: its binkd lines are the README's
  // (but for what only the sysop knows), its crontab line the README's with the
  // installed programs' paths.
  const struct {
    const Board* board;
    const char* section;
    const char* address_line;
    const char* schedule;
  } printed[] = {{&b_, "Joining a league", "address 21:1/101@fidonet", "0 * * * *"},
                 {&hub_, "Running a hub", "address 21:1/100@fidonet", "30 * * * *"}};
  for (const auto& p : printed) {
    const std::string& out = p.board == &b_ ? b_out : hub_out;
    const std::string section = e2e::ReadmeSection(p.section);
    const std::string readme_text = e2e::BlockWithLine(section, p.address_line);
    const std::vector<std::string> readme = e2e::Lines(readme_text);
    const std::vector<std::string> binkd = PrintedBlock(out, "stands in capitals");
    ASSERT_GE(binkd.size(), 10u) << out;
    for (const std::string& line : binkd) {
      if (line.find("YOUR TOWN") != std::string::npos || line.find("PASSWORD") != std::string::npos)
        continue;
      // The board's folders as the README names them.
      const std::string as_readme = e2e::Replaced(line, p.board->ftn().string(), "/var/spool/ftn");
      EXPECT_NE(std::find(readme.begin(), readme.end(), as_readme), readme.end())
          << as_readme << "\nis not in the README's\n"
          << readme_text;
    }
    const std::string cron =
        std::string(p.schedule) + "  " + e2e::CrontabCommand(section, p.schedule);
    std::string setup_cron;
    for (const std::string& line : e2e::Lines(out))
      if (line.rfind(std::string("  ") + p.schedule + " ", 0) == 0) setup_cron = line.substr(2);
    setup_cron = e2e::Replaced(setup_cron, p.board->door().string(), "/opt/varnok");
    EXPECT_EQ(e2e::Replaced(setup_cron, std::string(VARNOK_BUILD_DIR) + "/", ""), cron);
  }

  // binkd from the README's configurations: the hub's as its server, the members' for
  // their polls.
  const std::vector<int> ports = e2e::FreeLoopbackPorts(1);
  e2e::BinkdNode hub_mailer(
      hub_.root / "binkd",
      OnBoard(e2e::BlockWithLine(e2e::ReadmeSection("Running a hub"), "address 21:1/100@fidonet"),
              hub_),
      ports[0]);
  ASSERT_TRUE(hub_mailer.StartServer()) << hub_mailer.log();
  for (const Board* member : {&b_, &c_})
    WriteFile(member->binkd_config(),
              e2e::Replaced(OnBoard(e2e::BlockWithLine(e2e::ReadmeSection("Joining a league"),
                                                       "address 21:1/101@fidonet"),
                                    *member),
                            "hub.example.org", "127.0.0.1:" + std::to_string(ports[0])));

  // December 31st: a game on each member, the hourly runs.
  {
    auto run = Door(b_, "2026-12-31 21:00:00", "1,2,3,4,5,6,1,1,1,1");
    PlayGame(*run, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {1, 1}, {1, 2}, {1, 3}});
    run->Type("n");
    LeaveTheDoor(*run);
  }
  {
    auto run = Door(c_, "2026-12-31 21:10:00", "1,1,1,1,1");
    PlayGame(*run, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    run->Type("n");
    LeaveTheDoor(*run);
  }
  Members("2026-12-31 22:00:00");
  Hub("2026-12-31 22:30:00");
  Members("2026-12-31 23:00:00");
  const league::LeagueTableFile december =
      league::ParseTableFile(ReadFile(b_.door() / "VARNLEAG.SCR"));
  EXPECT_EQ(december.month, "2026-12");
  ASSERT_EQ(december.rows.size(), 2u) << ReadFile(b_.door() / "VARNLEAG.SCR");
  EXPECT_EQ(december.rows[0].name, "Test Caller");

  // The 1st: the members' last December standings go out before varnkill's run, the hub
  // makes January's table, which holds nobody yet.
  Members("2027-01-01 00:00:00");
  Maintenance("2027-01-01 00:05:00");
  Hub("2027-01-01 00:30:00");
  Members("2027-01-01 01:00:00");
  EXPECT_TRUE(league::ParseTableFile(ReadFile(c_.door() / "VARNLEAG.SCR")).rows.empty());
  EXPECT_EQ(league::ParseTableFile(ReadFile(c_.door() / "VARNLEAG.FIN")).month, "2026-12");
  {
    // A caller on C sees the month that closed, its leader above it.
    auto run = Door(c_, "2027-01-01 10:00:00", "1,1,1,1,1");
    PlayGame(*run, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    run->Type("y");
    ASSERT_TRUE(
        run->WaitForText("Nobody in 2027-01's table yet; 2026-12's final table, made "
                         "12-31-2026 22:30:00"))
        << run->terminal.Screen();
    const CallerTerminal& t = run->terminal;
    EXPECT_NE(t.Screen().find("Pyramid League - League Top Fourteen"), std::string::npos);
    EXPECT_EQ(t.Text(3, 23, 34), "Last months leader was Test Caller") << t.Screen();
    EXPECT_EQ(t.Text(8, 12, 11), "Test Caller") << t.Screen();
    EXPECT_EQ(t.Text(8, 39, 9), "Night Owl") << t.Screen();
    EXPECT_EQ(t.Text(9, 12, 9), "Bob Other") << t.Screen();
    EXPECT_EQ(t.Text(9, 39, 11), "Other Place") << t.Screen();
    run->Type("\r");
    LeaveTheDoor(*run);
  }

  // The day after: the hub has closed December and named its winner; January's table
  // holds C's game of the 1st.
  Members("2027-01-02 00:00:00");
  Maintenance("2027-01-02 00:05:00");
  Hub("2027-01-02 00:30:00");
  Members("2027-01-02 01:00:00");
  for (const Board* member : {&b_, &c_}) {
    const std::vector<league::LeagueWinner> winners =
        league::ParseWinnersFile(ReadFile(member->door() / "VARNLEAG.WIN"));
    ASSERT_EQ(winners.size(), 1u) << member->address;
    EXPECT_EQ(winners[0].month, "2026-12");
    EXPECT_EQ(winners[0].name, "Test Caller");
    EXPECT_EQ(winners[0].board, "Night Owl");
  }
  {
    auto run = Door(b_, "2027-01-02 10:00:00", "1,1,1,1,1");
    PlayGame(*run, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    run->Type("y");
    ASSERT_TRUE(run->WaitForText("League table of 01-02-2027 00:30:00")) << run->terminal.Screen();
    const CallerTerminal& t = run->terminal;
    EXPECT_EQ(t.Text(3, 23, 34), "Last months winner was Test Caller") << t.Screen();
    EXPECT_NE(t.Text(4, 57, 12).find("(Night Owl)"), std::string::npos) << t.Screen();
    EXPECT_EQ(t.Text(8, 12, 9), "Bob Other") << t.Screen();
    EXPECT_EQ(t.Text(8, 39, 11), "Other Place") << t.Screen();
    run->Type("\r");
    LeaveTheDoor(*run);
  }
  // Nothing went to bad/ on the way, and every run said what it did in its log.
  for (const Board* board : {&hub_, &b_, &c_}) {
    EXPECT_FALSE(fs::exists(board->door() / "bad")) << board->address;
    EXPECT_NE(
        ReadFile(board->door() / "VARNLEAG.LOG").find(board == &hub_ ? " hub: " : " receive: "),
        std::string::npos);
  }
}

}  // namespace
