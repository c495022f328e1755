// What the league costs: the real varnleague of a build, as cron runs it, from fork to
// exit, with its peak memory (the child's maximum resident set).
//  - a hub of 1 000 member boards with 1 000 players each: a run that takes all 1 000
//    boards' standings from the inbound (each checked, kept), merges and ranks the
//    million players, makes the table of the best 14 000 and lists it for every member;
//    a run in which one board sent new standings (merge, ranking, a new table, listed for
//    all); a run with nothing new (merge and ranking, the table found unchanged);
//  - a member's send of 1 000 players, and its receive of a 14 000-entry table.
//
//   league_bench BUILD_DIR [quick]
//
// Prints one "figure<TAB>value<TAB>unit" line per figure (tools/run-bench.sh makes the
// table).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "common/score_file.h"
#include "league/mail/inbound.h"
#include "league/packet/keys.h"
#include "league/files/league_files.h"
#include "league/files/limits.h"
#include "league/packet/packet.h"
#include "league/packet/signed_packet.h"
#include "support/door_process.h"
#include "support/program_command.h"

namespace {

using bench::Median;
using bench::NowMs;
using bench::Report;
namespace fs = std::filesystem;

// Every varnleague run is told this time. It lies in the month of all the standings and tables
// made below and one hour after their sent time of 14:00, so no packet comes from the future.
constexpr const char* kClock = "2026-12-22 15:00:00";

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// child is started to read it. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The pair depends on the number alone, so the side that signs and the side that lists the public
// key can each derive it without passing it on. The number fills the first four seed bytes, lowest
// first: board 258 gives 2, 1, 0, 0 and then 28 sevens. The hub uses -1 (four bytes of 255), which
// no board counted from 0 reaches.
league::KeyPair BoardKeys(int board) {
  std::array<uint8_t, 32> seed{};
  seed.fill(7);
  for (int i = 0; i < 4; ++i) seed[static_cast<size_t>(i)] = static_cast<uint8_t>(board >> (8 * i));
  return league::KeyPairFromSeed(seed);
}

// Distinct boards get distinct addresses, with the third part kept within 1 to 1000: board 999 is
// 21:1/1000 and board 1000 is 21:2/1.
league::Address BoardAddress(int board) {
  return {21, 1 + board / 1000, board % 1000 + 1, 0};
}

struct Run {
  double ms = 0;      // wall time, fork to exit
  double cpu_ms = 0;  // user and system time
  double peak_mib = 0;
  // The exit code, or 128 plus the signal number for a child that was killed (signal 9 gives 137);
  // -1 until a run has filled it in.
  int status = -1;
};

// varnleague `command` in `dir`, output to /dev/null.
Run Varnleague(const std::string& build_dir, const fs::path& dir, const char* command) {
  testing_support::ProgramCommand launch =
      testing_support::CommandFor(build_dir + "/varnleague", "varnleague", {command});
  // Prepared before the clock is read, so that building the command is not part of the figure.
  std::vector<char*> argv = launch.Argv();
  const double before = NowMs();
  const pid_t pid = fork();
  // The child leaves by _exit, not exit, so that it does not flush a copy of the parent's output
  // buffers. Status 127 means that the folder could not be entered or the program not started.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    // Set after the fork, so the benchmark's own environment stays as it was.
    setenv("VARNOK_TEST_CLOCK", kClock, 1);
    execv(launch.file.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. getrusage with RUSAGE_CHILDREN would give the largest
  // peak of all children so far, and a small run after a big one would show the big one's memory.
  wait4(pid, &status, 0, &usage);
  Run run;
  run.ms = NowMs() - before;
  // Linux counts ru_maxrss in KiB.
  run.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  run.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Goes to stderr because stdout carries the figure lines that the table is made from.
  if (run.status != 0) std::fprintf(stderr, "varnleague %s failed: %d\n", command, run.status);
  return run;
}

std::string Config(const league::Address& address, const fs::path& root) {
  return "League Bench League\nAddress " + league::AddressText(address) +
         "\nBoard Bench Board\nHub 21:1/1\nOutbound " + (root / "outb").string() + "\nInbound " +
         (root / "inb").string() + "\n";
}

// The door folder is where varnleague is started; the outbound and inbound lie beside it, under
// the names that Config writes.
void MakeBoardDir(const fs::path& root, const league::Address& address,
                  const league::KeyPair& keys) {
  for (const char* folder : {"door", "outb", "inb"}) fs::create_directories(root / folder);
  WriteFile(root / "door" / "VARNLEAG.CFG", Config(address, root));
  WriteFile(root / "door" / "VARNLEAG.KEY", league::SecretKeyFileText(keys, "bench"));
  // Only the owner may read the secret key; the stream alone would leave the mode to the umask.
  chmod((root / "door" / "VARNLEAG.KEY").c_str(), 0600);
}

// Board b's standings of `players` players, signed.
std::string StandingsPacket(int board, int players, uint64_t sequence, int bonus) {
  league::Standings s;
  s.league = "Bench League";
  s.from = BoardAddress(board);
  s.board = "Board " + std::to_string(board);
  s.month = {2026, 12};
  s.sequence = sequence;
  s.sent = {2026, 12, 22, 14, 0, 0, 0};
  // The factors scatter the scores over 0 to 249999: board 1, player 2, bonus 0 gives 7919 +
  // 209458 = 217377. For 1 000 boards of 1 000 players the sum stays near 112 million, well within
  // an int. Days run from 01 to 21, before the day of kClock. A changed bonus moves the scores, so
  // the same board's packet has new content.
  for (int p = 0; p < players; ++p)
    s.entries.push_back(
        {static_cast<int32_t>((board * 7919 + p * 104729 + bonus) % 250000),
         "12-" + std::string(p % 21 + 1 < 10 ? "0" : "") + std::to_string(p % 21 + 1) + "-2026",
         "Player " + std::to_string(p) + " of board " + std::to_string(board)});
  std::sort(s.entries.begin(), s.entries.end(),
            [](const auto& a, const auto& b) { return a.score > b.score; });
  return league::SignPacket(league::FormatStandings(s), BoardKeys(board));
}

void Hub(const std::string& build_dir, int boards, int players, int runs) {
  testing_support::TempDir root("varnok-bench-hub");
  const league::KeyPair hub_keys = BoardKeys(-1);
  MakeBoardDir(root.path(), {21, 1, 1, 0}, hub_keys);
  std::string members;
  // Address and key come from the same board number as in StandingsPacket, so each packet's
  // signature matches its sender's line here.
  for (int b = 0; b < boards; ++b)
    members += league::AddressText(BoardAddress(b)) + " " +
               league::Hex(BoardKeys(b).public_key.bytes) + "\n";
  WriteFile(root.path() / "door" / "VARNLEAG.MEM", members);
  const league::Month month{2026, 12};
  for (int b = 0; b < boards; ++b)
    WriteFile(
        root.path() / "inb" / league::StandingsFileName("Bench League", BoardAddress(b), month),
        StandingsPacket(b, players, 100, 0));
  const std::string label =
      std::to_string(boards) + " boards x " + std::to_string(players) + " players";
  // Writes the prepared files out to disk first, so that this work does not fall into the timed
  // run.
  sync();
  // Measured once, not as a median: this run takes in the whole prepared inbound, which is not
  // filled again.
  const Run all = Varnleague(build_dir, root.path() / "door", "hub");
  Report("hub run taking every board's standings, " + label, all.ms, "ms");
  Report("hub run taking every board's standings, CPU", all.cpu_ms, "ms");
  Report("hub run taking every board's standings, peak memory", all.peak_mib, "MiB");

  std::vector<double> one, none, one_peak, none_peak, one_cpu, none_cpu;
  // The round also picks the board that sends, so runs must not exceed boards. Its sequence, 200 +
  // r, is above the 100 of its first packet, and its bonus, 1 + r, differs from the first packet's
  // 0.
  for (int r = 0; r < runs; ++r) {
    // The mailer has sent every table meanwhile: the flow files are gone.
    for (const auto& e : fs::directory_iterator(root.path() / "outb")) fs::remove(e.path());
    WriteFile(
        root.path() / "inb" / league::StandingsFileName("Bench League", BoardAddress(r), month),
        StandingsPacket(r, players, 200 + static_cast<uint64_t>(r), 1 + r));
    sync();
    const Run changed = Varnleague(build_dir, root.path() / "door", "hub");
    one.push_back(changed.ms);
    one_cpu.push_back(changed.cpu_ms);
    one_peak.push_back(changed.peak_mib);
    // Follows the changed run with nothing written in between and the outbound left as that run
    // left it.
    const Run unchanged = Varnleague(build_dir, root.path() / "door", "hub");
    none.push_back(unchanged.ms);
    none_cpu.push_back(unchanged.cpu_ms);
    none_peak.push_back(unchanged.peak_mib);
  }
  // Each median is taken by itself, so the time, CPU and memory shown may come from different
  // rounds.
  Report("hub run, one board's new standings, " + label, Median(one), "ms");
  Report("hub run, one board's new standings, CPU", Median(one_cpu), "ms");
  Report("hub run, one board's new standings, peak memory", Median(one_peak), "MiB");
  Report("hub run, nothing new, " + label, Median(none), "ms");
  Report("hub run, nothing new, CPU", Median(none_cpu), "ms");
  Report("hub run, nothing new, peak memory", Median(none_peak), "MiB");
}

void Member(const std::string& build_dir, int runs) {
  testing_support::TempDir root("varnok-bench-member");
  const league::Address address{21, 1, 2, 0};
  MakeBoardDir(root.path(), address, BoardKeys(2));
  // The public half of the key that signs the tables below.
  WriteFile(root.path() / "door" / "VARNHUB.PUB",
            league::PublicKeyFileText(BoardKeys(-1).public_key, "hub"));
  std::vector<common::ScoreEntry> scores;
  for (int p = 0; p < 1000; ++p)
    scores.push_back(
        {"12-" + std::string(p % 21 + 1 < 10 ? "0" : "") + std::to_string(p % 21 + 1) + "-2026",
         "Player " + std::to_string(p), (p * 7919) % 250000});
  WriteFile(root.path() / "door" / "VARN.SCR", common::FormatScoreFile(scores));

  // A table of the league's best 14 000, from 1 000 boards.
  league::Table t;
  t.league = "Bench League";
  t.from = {21, 1, 1, 0};
  t.month = {2026, 12};
  t.sent = {2026, 12, 22, 14, 0, 0, 0};
  t.winner = league::Winner{{2026, 11}, 240000, "11-30-2026", BoardAddress(3), "Last Winner"};
  for (int b = 0; b < 1000; ++b)
    t.boards.push_back({BoardAddress(b), "Board " + std::to_string(b)});
  // Scores fall by one per entry, from 250000 to 236001 over 14 000 entries, so the list is in
  // rank order without ties. The entries go round the 1 000 boards, 14 to each.
  for (size_t i = 0; i < league::kMaxEntries; ++i)
    t.entries.push_back({static_cast<int32_t>(250000 - i), "12-22-2026",
                         BoardAddress(static_cast<int>(i % 1000)),
                         "Player " + std::to_string(i) + " of the league"});
  const std::string name = league::TableFileName("Bench League", address, 1);

  std::vector<double> send, receive, send_cpu, receive_cpu;
  for (int r = 0; r < runs; ++r) {
    const Run s = Varnleague(build_dir, root.path() / "door", "send");
    send.push_back(s.ms);
    send_cpu.push_back(s.cpu_ms);
    // A higher sequence each round makes each table newer than the last one received. The packet
    // must then be formatted and signed again, which happens outside the timed run.
    t.sequence = 1000 + static_cast<uint64_t>(r);
    WriteFile(root.path() / "inb" / name,
              league::SignPacket(league::FormatTable(t), BoardKeys(-1)));
    const Run g = Varnleague(build_dir, root.path() / "door", "receive");
    receive.push_back(g.ms);
    receive_cpu.push_back(g.cpu_ms);
  }
  Report("member send, 1000 players", Median(send), "ms");
  Report("member send, 1000 players, CPU", Median(send_cpu), "ms");
  // The count in this name is plain text; it has to be changed by hand if league::kMaxEntries
  // changes.
  Report("member receive, 14000-entry table", Median(receive), "ms");
  Report("member receive, 14000-entry table, CPU", Median(receive_cpu), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: league_bench BUILD_DIR [quick]\n");
    return 2;
  }
  const bool quick = argc > 2 && std::string(argv[2]) == "quick";
  // The child changes its folder before execv, so a relative path such as "build" would be looked
  // up under the door folder.
  const std::string build_dir = fs::absolute(argv[1]).string();
  Member(build_dir, quick ? 3 : 11);
  // quick lowers the number of rounds only; the league keeps its full size, so the figures' names
  // stay the same.
  Hub(build_dir, 1000, 1000, quick ? 3 : 5);
  return 0;
}
