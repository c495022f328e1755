#pragma once
// A small league on this machine for the league's tests: a hub (21:1/100, "Hub BBS") and
// two members (21:1/101 "Night Owl", 21:1/102 "Other Place"), each a door directory with
// VARNLEAG.CFG, keys made from fixed seeds, its own mailer outbound and inbound, all in a
// temporary directory. Commands run in-process in a board's directory on a fake clock;
// Mail() moves what an outbound lists for a node into that node's inbound, as a mailer
// would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/score_file.h"
#include "common/text.h"
#include "league/front/commands.h"
#include "league/files/config.h"
#include "league/run/event_log.h"
#include "league/packet/keys.h"
#include "league/mail/outbound.h"
#include "platform/os/clock.h"

namespace league_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline league::KeyPair KeysOf(uint8_t seed_byte) {
  std::array<uint8_t, 32> seed{};
  seed.fill(seed_byte);
  return league::KeyPairFromSeed(seed);
}

struct Board {
  std::string name;  // folder name: "hub", "b", "c"
  league::Address address;
  std::string board_name;
  uint8_t seed = 0;
};

class LeagueTest : public ::testing::Test {
 protected:
  const Board hub{"hub", {21, 1, 100, 0}, "Hub BBS", 1};
  const Board b{"b", {21, 1, 101, 0}, "Night Owl", 2};
  const Board c{"c", {21, 1, 102, 0}, "Other Place", 3};

  void SetUp() override {
    old_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "varnok-league-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const Board* board : {&hub, &b, &c}) MakeBoard(*board);
    WriteBytes(Door(hub) / "VARNLEAG.MEM", MemberLine(b) + MemberLine(c));
  }
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Door(const Board& board) const { return root_ / board.name / "door"; }
  fs::path Outbound(const Board& board) const { return root_ / board.name / "out"; }
  fs::path Inbound(const Board& board) const { return root_ / board.name / "in"; }

  std::string ConfigText(const Board& board) const {
    return "League Pyramid League\r\nAddress " + league::AddressText(board.address) + "\r\nBoard " +
           board.board_name + "\r\nHub 21:1/100\r\nOutbound " + Outbound(board).string() +
           "\r\nInbound " + Inbound(board).string() + "\r\n";
  }
  league::LeagueConfig Config(const Board& board) const {
    league::LeagueConfig config = league::ParseConfig(ConfigText(board));
    // Relative paths are the door directory's: the tests run there.
    return config;
  }
  std::string MemberLine(const Board& board) const {
    return league::AddressText(board.address) + " " +
           league::Hex(KeysOf(board.seed).public_key.bytes) + "\n";
  }

  void MakeBoard(const Board& board) {
    fs::create_directories(Door(board));
    fs::create_directories(Outbound(board));
    fs::create_directories(Inbound(board));
    WriteBytes(Door(board) / "VARNLEAG.CFG", ConfigText(board));
    const league::KeyPair keys = KeysOf(board.seed);
    WriteBytes(Door(board) / "VARNLEAG.KEY", league::SecretKeyFileText(keys, board.board_name));
    fs::permissions(Door(board) / "VARNLEAG.KEY", fs::perms::owner_read | fs::perms::owner_write);
    WriteBytes(Door(board) / "VARNHUB.PUB",
               league::PublicKeyFileText(KeysOf(hub.seed).public_key, "the hub"));
  }

  void Scores(const Board& board, const std::vector<common::ScoreEntry>& entries) {
    WriteBytes(Door(board) / "VARN.SCR", common::FormatScoreFile(entries));
  }

  // A command run in the board's door directory at `now`; its summary line.
  std::string Run(const Board& board, const std::string& command,
                  const common::CivilTime& now = {2026, 12, 22, 15, 0, 0, 0}) {
    fs::current_path(Door(board));
    platform::FakeClock clock(now);
    league::EventLog log(clock, command);
    const league::LeagueConfig config = league::ReadConfig();
    std::string summary;
    if (command == "send") summary = league::RunSend(config, clock, log);
    if (command == "receive") summary = league::RunReceive(config, clock, log);
    if (command == "hub") summary = league::RunHub(config, clock, log);
    log.Flush();
    fs::current_path(old_);
    return summary;
  }

  // What `from`'s outbound lists for `to`, moved into `to`'s inbound as a mailer does:
  // the files listed (deleted after sending), the flow file removed. Not while the node's
  // busy flag is up. The names moved.
  std::vector<std::string> Mail(const Board& from, const Board& to) {
    const league::LeagueConfig config = Config(from);
    const fs::path stem = league::NodeStem(config.outbound, config.outbound_zone, to.address);
    const fs::path flow = stem.string() + ".flo";
    std::vector<std::string> moved;
    if (fs::exists(stem.string() + ".bsy") || !fs::exists(flow)) return moved;
    for (std::string line : common::SplitLines(ReadBytes(flow))) {
      if (line.empty()) continue;
      const bool kill = line[0] == '^';
      if (kill) line.erase(0, 1);
      const fs::path file = line;
      if (!fs::exists(file)) continue;
      fs::path target = Inbound(to) / file.filename();
      for (int n = 1; fs::exists(target); ++n)
        target = Inbound(to) / (file.filename().string() + "." + std::to_string(n));
      fs::copy_file(file, target);
      if (kill) fs::remove(file);
      moved.push_back(target.filename().string());
    }
    fs::remove(flow);
    return moved;
  }

  std::string Log(const Board& board) const { return ReadBytes(Door(board) / "VARNLEAG.LOG"); }
  std::vector<std::string> BadFiles(const Board& board) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Door(board) / "bad", ec))
      names.push_back(e.path().filename().string());
    return names;
  }
  size_t InboundCount(const Board& board) const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(Inbound(board))) n += e.is_regular_file();
    return n;
  }

  fs::path root_, old_;
};

}  // namespace league_test
