// The league's ranking and a board's own standings from its score file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "league/files/limits.h"
#include "league/member/local_standings.h"
#include "league/packet/merge.h"

namespace {

using league::Address;
using league::TableEntry;

// Offers arrive out of rank order, so the result can't come from insertion order: the Bob on
// 21:1/102 goes in first yet ranks below the Bob on 21:1/101. A score of 0 still earns a place.
TEST(Merge, BestFirstTiesByNameThenBoard) {
  league::TopEntries top(10);
  top.Offer(500, "12-01-2026", {21, 1, 102, 0}, "Bob");
  top.Offer(900, "12-02-2026", {21, 1, 101, 0}, "Zed");
  top.Offer(500, "12-03-2026", {21, 1, 101, 0}, "Bob");
  top.Offer(500, "12-04-2026", {21, 1, 101, 0}, "Ann");
  top.Offer(0, "12-05-2026", {21, 1, 100, 0}, "Cy");
  const std::vector<TableEntry> ranked = top.TakeRanked();
  ASSERT_EQ(ranked.size(), 5u);
  EXPECT_EQ(ranked[0].name, "Zed");
  EXPECT_EQ(ranked[1].name, "Ann");
  EXPECT_EQ(ranked[2].board, (Address{21, 1, 101, 0}));  // Bob of 21:1/101 first
  EXPECT_EQ(ranked[3].board, (Address{21, 1, 102, 0}));
  EXPECT_EQ(ranked[4].name, "Cy");
  // The date plays no part in these ties, but it must stay with its own entry: 12-03-2026 belongs
  // to the Bob from 21:1/101.
  EXPECT_EQ(ranked[2].date, "12-03-2026");
}

TEST(Merge, KeepsExactlyTheBestOfManyInAnyOrder) {
  std::vector<TableEntry> all;
  // 7919 shares no factor with 1000, so each score from 0 to 999 occurs five times. Entries 3000
  // apart share score and name but not board (3000 % 17 is 8), so no two entries tie completely
  // and the sorted order is unique.
  for (int i = 0; i < 5000; ++i)
    all.push_back({(i * 7919) % 1000,
                   "12-01-2026",
                   {21, 1, static_cast<int>(i % 17), 0},
                   "P" + std::to_string(i % 300)});
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(27);
  std::shuffle(all.begin(), all.end(), random);
  league::TopEntries top(100);
  for (const TableEntry& e : all) top.Offer(e.score, e.date, e.board, e.name);
  // The count covers offers that did not make the top 100 as well.
  EXPECT_EQ(top.offered(), all.size());
  std::sort(all.begin(), all.end(), league::RanksBefore);
  all.resize(100);
  EXPECT_EQ(top.TakeRanked(), all);
}

TEST(Merge, LimitOneIsTheWinner) {
  league::TopEntries top(1);
  top.Offer(5, "12-01-2026", {21, 1, 1, 0}, "A");
  top.Offer(7, "12-01-2026", {21, 1, 2, 0}, "B");
  // Equal to the holder in score and name, this offer loses on the higher board number and must
  // not displace it.
  top.Offer(7, "12-01-2026", {21, 1, 3, 0}, "B");
  const auto ranked = top.TakeRanked();
  ASSERT_EQ(ranked.size(), 1u);
  EXPECT_EQ(ranked[0].board, (Address{21, 1, 2, 0}));
}

league::LeagueConfig Config() {
  league::LeagueConfig c;
  c.league = "Pyramid League";
  c.address = {21, 1, 101, 0};
  c.board = "Night Owl";
  c.hub = {21, 1, 100, 0};
  return c;
}

// Of eight scores four remain: the November, unnamed and undated ones drop out, and Test Caller's
// 20 gives way to the same name's 10840.
TEST(LocalStandings, TheMonthsGamesCleanedRankedAndOnce) {
  const std::vector<common::ScoreEntry> scores = {
      {"12-22-2026", "Test Caller", 10840},
      {"11-30-2026", "Last Month", 99999},
      {"12-03-2026", "Neg", -40},
      {"12-04-2026", "Esc\x1b[31m", 10},
      {"12-05-2026", "", 50},
      {"12-06-2026", std::string(60, 'L'), 7},
      {"bad date", "Nobody", 1000},
      {"12-07-2026", "Test Caller", 20},
  };
  const league::Standings s =
      league::LocalStandings(scores, Config(), {2026, 12}, {2026, 12, 22, 15, 0, 0, 0}, 42);
  EXPECT_EQ(s.sequence, 42u);
  EXPECT_EQ(s.board, "Night Owl");
  ASSERT_EQ(s.entries.size(), 4u);
  EXPECT_EQ(s.entries[0], (league::StandingsEntry{10840, "12-22-2026", "Test Caller"}));
  // Just the escape byte becomes a question mark; the printable rest of the sequence stays.
  EXPECT_EQ(s.entries[1], (league::StandingsEntry{10, "12-04-2026", "Esc?[31m"}));
  EXPECT_EQ(s.entries[2], (league::StandingsEntry{7, "12-06-2026", std::string(40, 'L')}));
  // The score of -40 is raised to 0 and the entry kept, so it ranks last.
  EXPECT_EQ(s.entries[3], (league::StandingsEntry{0, "12-03-2026", "Neg"}));
}

TEST(LocalStandings, NoMoreThanTheBound) {
  std::vector<common::ScoreEntry> scores;
  // Distinct names keep the entries from merging, and ascending scores put the best last, so
  // cutting the list before ranking it would fail here.
  for (size_t i = 0; i < league::kMaxEntries + 10; ++i)
    scores.push_back({"12-01-2026", "P" + std::to_string(i), static_cast<int32_t>(i)});
  const auto s = league::LocalStandings(scores, Config(), {2026, 12}, {2026, 12, 2, 0, 0, 0, 0}, 1);
  ASSERT_EQ(s.entries.size(), league::kMaxEntries);
  EXPECT_EQ(s.entries.back().score, 10);  // the ten lowest are the ones left out
}

TEST(LocalStandings, OnTheFirstTheMonthBeforeToo) {
  const std::vector<common::ScoreEntry> december = {{"12-31-2026", "Ann", 5}};
  const common::CivilTime first{2027, 1, 1, 0, 1, 0, 0};
  EXPECT_EQ(league::MonthsToReport(december, first),
            (std::vector<league::Month>{{2026, 12}, {2027, 1}}));
  // varnkill closed the month already: nothing of it is left to report.
  EXPECT_EQ(league::MonthsToReport({}, first), (std::vector<league::Month>{{2027, 1}}));
  // A day later the same December score no longer brings its month back.
  const common::CivilTime second{2027, 1, 2, 0, 1, 0, 0};
  EXPECT_EQ(league::MonthsToReport(december, second), (std::vector<league::Month>{{2027, 1}}));
}

}  // namespace
