// The hub killed outright (SIGKILL: no handler runs) at random instants while members'
// standings keep arriving, a mailer taking whatever the outbound lists between runs,
// and the hub run again: it loses nothing and sends nothing twice. Every member gets
// tables with rising sequence numbers, never one it already got, and in the end the
// table that holds every member's latest standings; the inbound is empty and no busy
// flag is left. The instants come from a seeded generator (VARNOK_TEST_SEED repeats a
// run).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "league/files/config.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/packet/keys.h"
#include "league/packet/packet.h"
#include "league/packet/signed_packet.h"
#include "league_test_files.h"
#include "support/door_process.h"
#include "support/league_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::KeysOf;
using e2e::ReadFile;
using e2e::WriteFile;

constexpr int kMembers = 8;
constexpr int kRounds = 120;

uint32_t Seed() {
  if (const char* text = std::getenv("VARNOK_TEST_SEED"); text && *text)
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

league::Address Member(int i) {
  return {21, 1, 101 + i, 0};
}

struct Received {
  uint64_t sequence;
  std::string content;
};

class HubCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    door_ = dir_.path() / "door";
    outbound_ = dir_.path() / "outb";
    inbound_ = dir_.path() / "inb";
    for (const fs::path& p : {door_, outbound_, inbound_}) fs::create_directories(p);
    WriteFile(door_ / "VARNLEAG.CFG",
              "League Pyramid League\nAddress 21:1/100\nBoard Hub BBS\n"
              "Hub 21:1/100\nOutbound " +
                  outbound_.string() + "\nInbound " + inbound_.string() + "\n");
    WriteFile(door_ / "VARNLEAG.KEY", league::SecretKeyFileText(KeysOf(1), "hub"));
    chmod((door_ / "VARNLEAG.KEY").c_str(), 0600);
    std::string members;
    for (int i = 0; i < kMembers; ++i)
      members += league::AddressText(Member(i)) + " " +
                 league::Hex(KeysOf(static_cast<uint8_t>(10 + i)).public_key.bytes) + "\n";
    WriteFile(door_ / "VARNLEAG.MEM", members);
    config_ = league::ParseConfig(ReadFile(door_ / "VARNLEAG.CFG"));
  }

  // Member i's standings with this score arrive in the inbound, as its mailer leaves them.
  void Arrive(int i, uint64_t sequence, int32_t score) {
    league::Standings s;
    s.league = "Pyramid League";
    s.from = Member(i);
    s.board = "Board " + std::to_string(i);
    s.month = {2026, 12};
    s.sequence = sequence;
    s.sent = {2026, 12, 22, 15, 0, 0, 0};
    s.entries = {{score, "12-22-2026", "Player " + std::to_string(i)}};
    const std::string name = league::StandingsFileName(s.league, s.from, s.month);
    fs::path target = inbound_ / name;
    for (int n = 1; fs::exists(target); ++n) target = inbound_ / (name + "." + std::to_string(n));
    WriteFile(target,
              league::SignPacket(league::FormatStandings(s), KeysOf(static_cast<uint8_t>(10 + i))));
  }

  // A mailer's session with every member whose busy flag is down: what the flow file
  // lists is sent (and deleted), the flow file removed. With `stale_flags_expired` it first
  // removes every busy flag, as binkd's kill-old-bsy does with flags hours old (a machine
  // that stayed down after the hub was cut short).
  void MailerRound(bool stale_flags_expired = false) {
    for (int i = 0; i < kMembers; ++i) {
      const fs::path stem = league::NodeStem(outbound_, 21, Member(i));
      const fs::path flow = stem.string() + ".flo";
      if (stale_flags_expired) fs::remove(stem.string() + ".bsy");
      if (fs::exists(stem.string() + ".bsy") || !fs::exists(flow)) continue;
      for (std::string line : common::SplitLines(ReadFile(flow))) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line[0], '^');
        const fs::path file = line.substr(1);
        if (!fs::exists(file)) continue;
        const std::string bytes = ReadFile(file);
        const auto packet = league::SplitSignedPacket(bytes);
        ASSERT_TRUE(packet && league::SignatureHolds(*packet)) << "a torn table for member " << i;
        const league::Table t = league::ParseTable(packet->body);
        received_[i].push_back({t.sequence, league::TableContent(t)});
        fs::remove(file);
      }
      fs::remove(flow);
    }
  }

  // A whole hub run; its exit code (what it said on standard error goes to the test's
  // output when it is not 0).
  int RunHub() {
    testing_support::LeagueProcess hub({{}, door_, {"hub"}, clock_, std::nullopt, std::nullopt});
    const int code = hub.Wait();
    if (code != 0) std::printf("varnleague hub: exit %d: %s\n", code, hub.StandardError().c_str());
    return code;
  }

  testing_support::TempDir dir_{"varnok-hub-crash"};
  fs::path door_, outbound_, inbound_;
  league::LeagueConfig config_;
  const std::map<std::string, std::string> clock_ = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}};
  std::map<int, std::vector<Received>> received_;
};

TEST_F(HubCrash, KilledAtRandomItLosesNothingAndSendsNothingTwice) {
  const uint32_t seed = Seed();
  std::printf("crash seed: %u (VARNOK_TEST_SEED=%u repeats this run)\n", seed, seed);
  std::mt19937 random(seed);
  std::map<int, int32_t> latest;

  // How long a run with work to do takes here (standings of every member, a new table
  // for all): the kills fall within about two of them.
  int64_t one_run = INT64_MAX;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < kMembers; ++i)
      Arrive(i, 1000 + static_cast<uint64_t>(k), latest[i] = 100 * k + i);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunHub(), 0);
    one_run = std::min<int64_t>(one_run, std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::steady_clock::now() - started)
                                             .count());
  }
  MailerRound();
  uint32_t window_us = static_cast<uint32_t>(std::max<int64_t>(1000, 2 * one_run));
  std::printf("one hub run: %lld us\n", static_cast<long long>(one_run));

  int killed = 0, finished = 0;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 40 == 39 && (killed == 0 || finished == 0)) window_us *= 2;
    for (int i = 0; i < kMembers; ++i) {
      if (random() % 2 == 0) continue;
      const int32_t score = static_cast<int32_t>(random() % 100000);
      Arrive(i, 2000 + static_cast<uint64_t>(round) * 10, score);
      latest[i] = score;
      if (random() % 4 == 0) Arrive(i, 1000, 5);  // an old packet, replayed
    }
    testing_support::LeagueProcess hub({{}, door_, {"hub"}, clock_, std::nullopt, std::nullopt});
    const uint32_t delay_us = static_cast<uint32_t>(random() % window_us);
    const timespec pause{static_cast<time_t>(delay_us / 1000000),
                         static_cast<long>(delay_us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    hub.Kill(SIGKILL);
    const int code = hub.Wait();
    if (code == 0) {
      ++finished;
    } else {
      ASSERT_EQ(code, 128 + SIGKILL) << hub.StandardError();
      ++killed;
    }
    MailerRound(code != 0 && random() % 4 == 0);
    // Now and then the next run goes through, as the next cron run after a crash does
    // (otherwise the packets of runs all cut short pile up, and every run takes longer).
    if (random() % 3 == 0) {
      ASSERT_EQ(RunHub(), 0);
      MailerRound();
    }
  }
  std::printf("hub runs: %d killed, %d finished; window %u us\n", killed, finished, window_us);
  EXPECT_GT(killed, 0);
  EXPECT_GT(finished, 0);

  // Run to the end twice: everything left is delivered, and nothing more.
  ASSERT_EQ(RunHub(), 0);
  MailerRound();
  ASSERT_EQ(RunHub(), 0);
  MailerRound();

  const std::string table_bytes = ReadFile(door_ / "VARNHUB" / "TABLE.VLT");
  const auto table = league::SplitSignedPacket(table_bytes);
  ASSERT_TRUE(table.has_value());
  const league::Table final_table = league::ParseTable(table->body);
  for (int i = 0; i < kMembers; ++i) {
    const std::vector<Received>& got = received_[i];
    ASSERT_FALSE(got.empty()) << "member " << i;
    std::set<std::string> contents;
    for (size_t k = 0; k < got.size(); ++k) {
      if (k > 0) {
        EXPECT_GT(got[k].sequence, got[k - 1].sequence) << "member " << i << " #" << k;
      }
      EXPECT_TRUE(contents.insert(got[k].content).second)
          << "member " << i << " got one table twice (#" << k << ", sequence " << got[k].sequence
          << ", seed " << seed << ")";
    }
    EXPECT_EQ(got.back().sequence, final_table.sequence) << "member " << i;
    // Every member's latest standings are in it.
    const auto entry =
        std::find_if(final_table.entries.begin(), final_table.entries.end(),
                     [&](const league::TableEntry& e) { return e.board == Member(i); });
    ASSERT_NE(entry, final_table.entries.end()) << "member " << i;
    EXPECT_EQ(entry->score, latest[i]) << "member " << i << ", seed " << seed;
  }
  EXPECT_TRUE(fs::is_empty(inbound_));
  for (const auto& e : fs::recursive_directory_iterator(outbound_))
    EXPECT_NE(e.path().extension(), ".bsy") << e.path();
}

}  // namespace
