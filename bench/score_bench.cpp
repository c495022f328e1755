// What the month's table costs as it grows: the game's score update (re-read under the
// lock, merge, atomic rewrite, ranking and bulletin) and the bulletin alone, run in this
// process on a prepared VARN.SCR of 100, 1 000 and 10 000 players; and a whole varnkill
// run (daily decay) of the same build on the same files.
//
//   score_bench BUILD_DIR [quick]
//
// Prints one "figure<TAB>value<TAB>unit" line per figure (tools/run-bench.sh makes the
// table).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "common/score_file.h"
#include "game/data_files.h"
#include "game/game_state.h"
#include "platform/files/files.h"
#include "support/door_process.h"
#include "support/program_command.h"
#include "support/test_door.h"

namespace {

using bench::Median;
using bench::NowMs;
using bench::Report;

namespace fs = std::filesystem;

// A month's table: players who last played on different days, with varied scores. With
// `ties`, as a real month looks: a third of the players at 0 (no pyramid cleared, or
// decayed away) and the rest on a few hundred scores, many shared.
std::vector<common::ScoreEntry> EntriesOf(int players, bool ties = false) {
  std::vector<common::ScoreEntry> entries;
  for (int i = 0; i < players; ++i) {
    const int day = 1 + i % 21;
    char date[16];
    std::snprintf(date, sizeof date, "12-%02d-2026", day);
    const int32_t score = !ties ? (i * 7919) % 250000 : i % 3 == 0 ? 0 : (i * 7919) % 300 * 40;
    entries.push_back({date, "Player " + std::to_string(i), score});
  }
  return entries;
}

std::string ScoreFileOf(int players) {
  return common::FormatScoreFile(EntriesOf(players));
}

double RankingTime(const std::vector<common::ScoreEntry>& entries) {
  std::vector<game::ScoreTableEntry> unranked;
  for (const auto& e : entries) unranked.push_back({e.date, e.name, e.score, ""});
  const double start = NowMs();
  game::RankScores(unranked);
  return NowMs() - start;
}

// The score update of a caller who cleared every pyramid, as the game's end runs it.
void ScoreUpdate(int players, int runs) {
  testing_support::TempDir dir("varnok-bench-scores");
  const fs::path home = fs::current_path();
  fs::current_path(dir.path());
  const std::string table = ScoreFileOf(players);
  platform::WriteFileAtomic("VARN.SCR", table);

  testing_support::TestDoor door;
  game::GameDoor g(*door);
  g.caller_name = "Player " + std::to_string(players / 2);
  g.bulletin_path = "VARN.BUL";
  g.last_winner_name = "No Winner";
  g.last_winner_score_text = "       0";
  std::vector<double> update;
  std::vector<double> bulletin;
  std::vector<double> ranking;
  std::vector<double> ranking_ties;
  for (int r = 0; r < runs; ++r) {
    g.game = game::GameState{};
    g.game.pyramid_cleared = {"Y", "Y", "Y", "Y"};
    g.game.game_score = 7840;
    const double before = NowMs();
    game::UpdateScores(g);
    const double between = NowMs();
    game::WriteBulletin(g);
    bulletin.push_back(NowMs() - between);
    update.push_back(between - before);
    door.ReadCaller();
    ranking.push_back(RankingTime(common::ParseScoreFile(table)));
    ranking_ties.push_back(RankingTime(EntriesOf(players, true)));
  }
  const std::string label = std::to_string(players) + " players";
  Report("score update with bulletin, " + label, Median(update), "ms");
  Report("bulletin alone, " + label, Median(bulletin), "ms");
  Report("ranking alone, " + label, Median(ranking), "ms");
  Report("ranking alone, many ties, " + label, Median(ranking_ties), "ms");
  fs::current_path(home);
}

// varnkill's daily decay over the same table, the whole program from fork to exit.
void Varnkill(const std::string& build_dir, int players, int runs) {
  testing_support::TempDir dir("varnok-bench-kill");
  const std::string table = ScoreFileOf(players);
  testing_support::ProgramCommand command =
      testing_support::CommandFor(build_dir + "/varnkill", "varnkill");
  std::vector<char*> argv = command.Argv();
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    dir.Write("VARN.SCR", table);
    const double before = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      setenv("VARNOK_TEST_CLOCK", "2026-12-22 06:00:00", 1);  // a day that is not the 1st
      execv(command.file.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    times.push_back(NowMs() - before);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "varnkill failed (status %d)\n", status);
      return;
    }
  }
  Report("varnkill run, " + std::to_string(players) + " players", Median(times), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: score_bench BUILD_DIR [quick]\n");
    return 2;
  }
  const bool quick = argc > 2 && std::string(argv[2]) == "quick";
  const std::string build_dir = fs::absolute(argv[1]).string();
  for (const int players : {100, 1000, 10000}) {
    ScoreUpdate(players, quick ? 3 : 11);
    Varnkill(build_dir, players, quick ? 3 : 11);
  }
  return 0;
}
