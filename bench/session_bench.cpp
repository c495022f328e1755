// What a caller's session costs the machine: the real varn10 of a build, started as a BBS
// starts it with the real clock, measured from the outside. Idle CPU at the board's
// prompt, key-to-echo latency with 1, 100 and 500 sessions typing at once, resident
// memory per session, and start to title screen; on the standard-I/O line ("FD", a socket
// pair), on the DOOR32.SYS line (an inherited TCP socket carrying the caller's telnet),
// and for callers whose terminal takes UTF-8 beside code page 437 callers; and idle CPU
// and key-to-echo latency of a session whose local display is on, with and without a
// sysop watching it (a real varnwatch on a terminal of its own).
//
//   session_bench BUILD_DIR [quick]
//
// Prints one "figure<TAB>value<TAB>unit" line per figure (tools/run-bench.sh makes the
// table). "quick" shortens every run, for a look at the numbers while working.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"
#include "support/watcher_process.h"

namespace {

using bench::Report;

using testing_support::DoorOptions;
using testing_support::DoorProcess;
using testing_support::MonotonicNowMs;
using testing_support::ScriptedCaller;
using testing_support::TempDir;
using testing_support::WatcherOptions;
using testing_support::WatcherProcess;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * v.size()));
  return v[at];
}

// How the caller reaches the door.
enum class Line {
  kStdio,         // "FD": standard input and output, a socket pair
  kDoor32Telnet,  // DOOR32.SYS: an inherited TCP socket with the caller's raw telnet
  kUtf8,          // "FD", the caller's terminal taking UTF-8 (found out by the door)
  kShown,         // "FD", the BBS leaving the local display on (DOOR.SYS line 7), so that
                  // the local screen follows the caller's, as a watching sysop sees it
};

// What a figure's name says of the line (nothing for the standard-I/O line).
std::string Suffix(Line line) {
  return line == Line::kDoor32Telnet ? ", door32 telnet line"
         : line == Line::kUtf8       ? ", UTF-8 caller"
         : line == Line::kShown      ? ", shown"
                                     : "";
}

// A game directory for any number of sessions: one configuration and one drop file for
// each line kind, and a day log started today (real date) with a daily limit no run
// reaches (every session that reaches the board counts a game when it hangs up).
class BenchDir {
 public:
  explicit BenchDir(std::string build_dir) : build_dir_(std::move(build_dir)) {
    dir_.Write("VARN.CFG", "DOOR.SYS\r\nBench BBS\r\nSys\r\nOp\r\n0,1000000,VARN.BUL\r\n");
    dir_.Write("DOOR.SYS", testing_support::LinuxDoorSys("Bench Caller", 240));
    std::string shown = testing_support::LinuxDoorSys("Bench Caller", 240);
    size_t at = 0;
    for (int n = 1; n < 7; ++n) at = shown.find('\n', at) + 1;
    shown[at] = 'Y';  // line 7: the local display on
    dir_.Write("shown/DOOR.SYS", shown);
    dir_.Write("SHOWN.CFG", "shown/DOOR.SYS\r\nBench BBS\r\nSys\r\nOp\r\n0,1000000,VARN.BUL\r\n");
    dir_.Write("VARN32.CFG", "door32.sys\nBench BBS\nSys\nOp\n0,1000000,VARN.BUL\n");
    dir_.Write("door32.sys", "2\n" + std::to_string(testing_support::kInheritedFd) +
                                 "\n38400\nBench BBS\n1\nBench Caller\nBench Caller\n100\n240\n"
                                 "ANSI\n1\n");
    char today[16];
    const std::time_t t = std::time(nullptr);
    std::strftime(today, sizeof today, "%m-%d-%Y", std::localtime(&t));
    dir_.Write("VARN.USR", std::string("\"") + today + "\",\"SysOp\",0\r\n");
  }

  std::unique_ptr<DoorProcess> Start(Line line = Line::kStdio) const {
    DoorOptions options;
    options.program = build_dir_ + "/varn10";
    options.directory = dir_.path();
    options.args = {"VARN.CFG", "FD"};
    options.env = {{"TERM", "dumb"}};
    if (line == Line::kDoor32Telnet) {
      options.line = testing_support::LineKind::kInheritedTcp;
      options.telnet_caller = true;
      options.args = {"VARN32.CFG"};
    }
    if (line == Line::kShown) options.args = {"SHOWN.CFG", "FD"};
    options.utf8_terminal = line == Line::kUtf8;
    return std::make_unique<DoorProcess>(options);
  }

  // varnwatch attached to node 1 of this directory, on a terminal of its own.
  std::unique_ptr<WatcherProcess> Watch() const {
    WatcherOptions options;
    options.program = build_dir_ + "/varnwatch";
    options.directory = dir_.path();
    options.args = {"1"};
    return std::make_unique<WatcherProcess>(options);
  }

 private:
  std::string build_dir_;
  TempDir dir_{"varnok-bench"};
};

// Sessions at the board's turn prompt. Each is answered as soon as its screen asks (its
// ANSI probe too), as its caller would, from the moment it starts: the ones started
// first are served while the rest start, or their probe's answer would come after the
// door's two seconds were up.
// With `beside` other than `line`, every second session is on `beside`.
std::vector<std::unique_ptr<DoorProcess>> SessionsAtBoard(const BenchDir& dir, int count,
                                                          int timeout_ms, Line line,
                                                          std::optional<Line> beside = {}) {
  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::vector<ScriptedCaller> callers(count);
  std::vector<bool> at_board(count, false);
  int waiting = count;
  std::vector<pollfd> fds;
  const auto serve = [&](int poll_ms) {
    fds.resize(doors.size());
    for (size_t i = 0; i < doors.size(); ++i)
      fds[i] = {at_board[i] ? -1 : doors[i]->caller_fd(), POLLIN, 0};
    if (poll(fds.data(), fds.size(), poll_ms) <= 0) return;
    for (size_t i = 0; i < doors.size(); ++i) {
      if (fds[i].revents == 0) continue;
      doors[i]->Drain();
      while (!at_board[i] && callers[i].Ready(doors[i]->terminal)) {
        if (callers[i].step() == ScriptedCaller::kFirstTurn) {
          at_board[i] = true;
          --waiting;
        } else {
          doors[i]->Type(callers[i].TakeKey());
        }
      }
    }
  };
  for (int i = 0; i < count; ++i) {
    doors.push_back(dir.Start(i % 2 == 0 ? line : beside.value_or(line)));
    serve(0);
  }
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  while (waiting > 0 && MonotonicNowMs() < deadline) serve(100);
  if (waiting > 0) {
    std::fprintf(stderr, "%d of %d sessions did not reach the board\n", waiting, count);
    // Where the first one stands, for the log.
    for (int i = 0; i < count; ++i) {
      if (at_board[i]) continue;
      std::ifstream wchan("/proc/" + std::to_string(doors[i]->pid()) + "/wchan");
      std::string where;
      wchan >> where;
      std::string tail = doors[i]->transcript.substr(
          doors[i]->transcript.size() > 200 ? doors[i]->transcript.size() - 200 : 0);
      for (char& c : tail)
        if (c < 32 || c > 126) c = '.';
      std::fprintf(stderr, "  session %d at step %d, sleeping in %s, last bytes: %s\n", i,
                   callers[i].step(), where.c_str(), tail.c_str());
      break;
    }

    doors.clear();
  }
  return doors;
}

void EndSessions(std::vector<std::unique_ptr<DoorProcess>>& doors) {
  for (auto& d : doors) d->HangUp();
  for (auto& d : doors) d->WaitForExit(5000);
  doors.clear();
}

// A sysop watching the door: varnwatch attached and showing the board. Null when it does
// not get there.
std::unique_ptr<WatcherProcess> Watching(const BenchDir& dir) {
  auto watcher = dir.Watch();
  if (!watcher->WaitFor([](const testing_support::CallerTerminal& t) {
        return t.Row(22).find("Play") != std::string::npos;
      })) {
    std::fprintf(stderr, "the watcher did not show the board\n");
    return nullptr;
  }
  return watcher;
}

// What a figure's name says of the line and of a watcher.
std::string Label(Line line, bool watched) {
  return watched ? ", watched" : Suffix(line);
}

// The name of one half of sessions side by side.
std::string HalfName(Line line) {
  return Suffix(line).empty() ? ", code page 437 caller" : Suffix(line);
}

// 1. The door waits at the board's prompt (a 60-second time-out) and nobody types; with
// `watched`, a watcher reads all it is sent.
void IdleCpu(const BenchDir& dir, int seconds, Line line, bool watched = false) {
  auto doors = SessionsAtBoard(dir, 1, 10000, line);
  if (doors.empty()) return;
  DoorProcess& door = *doors[0];
  std::unique_ptr<WatcherProcess> watcher = watched ? Watching(dir) : nullptr;
  if (watched && !watcher) return;
  door.Drain();
  const int64_t cpu_before = door.CpuMicros();
  const int64_t wall_before = NowUs();
  // The test side sleeps in poll on the door's line: anything the door sends is drained.
  const int64_t end = MonotonicNowMs() + seconds * 1000;
  while (MonotonicNowMs() < end) {
    pollfd p[2] = {{door.caller_fd(), POLLIN, 0},
                   {watcher ? watcher->terminal_fd() : -1, POLLIN, 0}};
    poll(p, 2, static_cast<int>(end - MonotonicNowMs()));
    door.Drain();
    if (watcher) watcher->Drain();
  }
  const double cpu_us = static_cast<double>(door.CpuMicros() - cpu_before);
  const double wall_us = static_cast<double>(NowUs() - wall_before);
  Report("idle CPU at a prompt" + Label(line, watched), 100.0 * cpu_us / wall_us, "% of a core");
  EndSessions(doors);
}

// 2. Every session types a key that the prompt echoes and refuses (so the door asks
// again), at random moments, one key in flight per session; the time from sending a key
// to the arrival of its echo; with report_memory, the sessions' memory too; with
// `watched`, a watcher of the first session reads all it is sent meanwhile. With
// `beside` other than `line`, half the sessions are on each and the echo is reported for
// each half: the two kinds measured at the same moments on the same machine, so that the
// machine's other load, which moves one run's figures by more than the line costs,
// weighs on both alike.
void EchoLatency(const BenchDir& dir, int sessions, int seconds, bool report_memory, Line line,
                 bool watched = false, std::optional<Line> beside = std::nullopt) {
  const int64_t start_ms = MonotonicNowMs();
  auto doors = SessionsAtBoard(dir, sessions, 90000, line, beside);
  const std::string label = std::to_string(sessions) + (sessions == 1 ? " session" : " sessions") +
                            (beside ? " side by side" : Label(line, watched));
  std::unique_ptr<WatcherProcess> watcher = watched && !doors.empty() ? Watching(dir) : nullptr;
  if (watched && !watcher) doors.clear();  // no figure rather than an unwatched one
  // The figures' names for the sessions on `line` and, side by side, on `beside`.
  const std::string half_label[2] = {beside ? label + HalfName(line) : label,
                                     beside ? label + HalfName(*beside) : label};
  if (static_cast<int>(doors.size()) < sessions) {
    for (const std::string& l : half_label) {
      Report("key to echo p50, " + l, -1, "us");
      Report("key to echo p99, " + l, -1, "us");
      if (!beside) break;
    }
    EndSessions(doors);
    return;
  }
  if (sessions == 100 || sessions == 500)
    Report("start of " + label + " to all at the board", MonotonicNowMs() - start_ms, "ms");
  for (auto& d : doors) d->Drain();

  if (report_memory) {
    // VmRSS counts the shared libraries' pages in every session; Pss shares them out, and
    // the private pages are what one more session really adds.
    double rss = 0;
    double pss = 0;
    double own = 0;
    for (auto& d : doors) {
      rss += static_cast<double>(d->ResidentKiB());
      std::ifstream in("/proc/" + std::to_string(d->pid()) + "/smaps_rollup");
      std::string line;
      while (std::getline(in, line)) {
        const auto value = [&] { return std::strtod(line.c_str() + line.find(':') + 1, nullptr); };
        if (line.rfind("Pss:", 0) == 0) pss += value();
        if (line.rfind("Private_", 0) == 0) own += value();
      }
    }
    const double n = static_cast<double>(doors.size()) * 1024.0;
    Report("memory per session: resident (VmRSS)" + Suffix(line), rss / n, "MiB");
    Report("memory per session: proportional (Pss)" + Suffix(line), pss / n, "MiB");
    Report("memory per session: private pages" + Suffix(line), own / n, "MiB");
  }

  // Mean gap between one session's keys: a quick typist for the lone session, and about
  // 5000 keys a second over all sessions for the many.
  const double mean_gap_us = std::max(5000.0, sessions * 200.0);
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> gap(0.5 * mean_gap_us, 1.5 * mean_gap_us);
  std::vector<int64_t> next_send(doors.size());
  std::vector<int64_t> sent_at(doors.size(), -1);
  const int64_t t0 = NowUs();
  for (size_t i = 0; i < doors.size(); ++i) next_send[i] = t0 + static_cast<int64_t>(gap(random));
  // epoll: the callers' side must not cost more per wake-up as sessions are added.
  const int events_fd = epoll_create1(EPOLL_CLOEXEC);
  for (size_t i = 0; i < doors.size(); ++i) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<uint32_t>(i);
    epoll_ctl(events_fd, EPOLL_CTL_ADD, doors[i]->caller_fd(), &e);
  }
  constexpr uint32_t kWatcherEvent = ~0u;  // the watcher's terminal, read as it comes
  if (watcher) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = kWatcherEvent;
    epoll_ctl(events_fd, EPOLL_CTL_ADD, watcher->terminal_fd(), &e);
  }
  std::vector<epoll_event> ready(doors.size() + 1);
  std::vector<double> latencies[2];  // by half: the sessions on `line`, those on `beside`
  latencies[0].reserve(200000);
  latencies[1].reserve(beside ? 200000 : 0);
  const int64_t end = t0 + int64_t{seconds} * 1'000'000;
  char buf[16384];
  int lost = 0;
  while (NowUs() < end) {
    const int64_t now = NowUs();
    int64_t wake = end;
    for (size_t i = 0; i < doors.size(); ++i) {
      if (sent_at[i] < 0 && next_send[i] <= now) {
        if (write(doors[i]->caller_fd(), "x", 1) == 1) sent_at[i] = NowUs();
      }
      if (sent_at[i] < 0) wake = std::min(wake, next_send[i]);
      if (sent_at[i] >= 0 && now - sent_at[i] > 2'000'000) {  // no echo in 2 s: give up
        ++lost;
        sent_at[i] = -1;
        next_send[i] = now;
      }
    }
    const int timeout_ms = static_cast<int>(std::max<int64_t>(0, (wake - NowUs() + 999) / 1000));
    const int count =
        epoll_wait(events_fd, ready.data(), static_cast<int>(ready.size()), timeout_ms);
    for (int k = 0; k < count; ++k) {
      if (ready[k].data.u32 == kWatcherEvent) {
        if (!watcher->Drain()) epoll_ctl(events_fd, EPOLL_CTL_DEL, watcher->terminal_fd(), nullptr);
        continue;
      }
      const size_t i = ready[k].data.u32;
      const ssize_t n = read(doors[i]->caller_fd(), buf, sizeof buf);
      const int64_t arrived = NowUs();
      if (n <= 0) {
        epoll_ctl(events_fd, EPOLL_CTL_DEL, doors[i]->caller_fd(), nullptr);
        continue;
      }
      if (sent_at[i] >= 0 && std::find(buf, buf + n, 'x') != buf + n) {
        latencies[beside ? i % 2 : 0].push_back(static_cast<double>(arrived - sent_at[i]));
        sent_at[i] = -1;
        next_send[i] = arrived + static_cast<int64_t>(gap(random));
      }
    }
  }
  close(events_fd);
  for (int half = 0; half < (beside ? 2 : 1); ++half) {
    Report("key to echo p50, " + half_label[half], Percentile(latencies[half], 50), "us");
    Report("key to echo p99, " + half_label[half], Percentile(latencies[half], 99), "us");
  }
  Report("keys echoed per second, " + label,
         (latencies[0].size() + latencies[1].size()) / double(seconds), "keys/s");
  if (lost > 0) Report("keys without echo in 2 s, " + label, lost, "keys");
  EndSessions(doors);
}

// 4. From fork to the title screen drawn, with a caller terminal that answers the door's
// ANSI probe at once.
void StartToTitle(const BenchDir& dir, int runs, Line line) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const int64_t before = NowUs();
    auto door = dir.Start(line);
    ScriptedCaller caller;
    if (!caller.WaitReady(*door, 10000)) {
      std::fprintf(stderr, "no title: %s\n", caller.why().c_str());
      return;
    }
    times.push_back((NowUs() - before) / 1000.0);
    door->HangUp();
    door->WaitForExit(5000);
  }
  Report("start to title screen (median)" + Suffix(line), Percentile(times, 50), "ms");
  Report("start to title screen (p90)" + Suffix(line), Percentile(times, 90), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: session_bench BUILD_DIR [quick]\n");
    return 2;
  }
  const bool quick = argc > 2 && std::string(argv[2]) == "quick";
  // 500 sessions need more than the usual 1024 descriptors with their terminals.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);

  BenchDir dir(std::filesystem::absolute(argv[1]).string());
  // The standard-I/O line and the DOOR32.SYS line in full; a UTF-8 caller beside them.
  // The starts first, each line's on the same quiet machine: measured right after 500
  // sessions had ended, a start took three times as long.
  for (const Line line : {Line::kStdio, Line::kDoor32Telnet, Line::kUtf8})
    StartToTitle(dir, quick ? 5 : 30, line);
  for (const Line line : {Line::kStdio, Line::kDoor32Telnet}) {
    IdleCpu(dir, quick ? 2 : 10, line);
    EchoLatency(dir, 1, quick ? 2 : 5, false, line);
    EchoLatency(dir, 100, quick ? 2 : 5, true, line);
    EchoLatency(dir, 500, quick ? 2 : 5, false, line);
  }
  // UTF-8 callers beside code page 437 callers, in the same runs.
  for (const int sessions : {2, 100})
    EchoLatency(dir, sessions, quick ? 2 : 5, false, Line::kStdio, false, Line::kUtf8);
  // A session whose local display is on, then the same with a sysop watching it.
  for (const bool watched : {false, true}) {
    IdleCpu(dir, quick ? 2 : 10, Line::kShown, watched);
    EchoLatency(dir, 1, quick ? 2 : 5, false, Line::kShown, watched);
  }
  return 0;
}
