// How much the door costs while it waits: CPU time of a door idling 10 seconds at an
// InputLine prompt, and the time from a caller's key to its echo, both over a socket pair
// with the real clock.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/date_time.h"
#include "door/door.h"
#include "door/input.h"
#include "platform/console/local_console.h"
#include "platform/line/caller_line.h"
#include "platform/os/clock.h"
#include "platform/os/signals.h"

namespace {

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& tv) { return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// A remote caller who is in no hurry: plain text, plenty of time left.
void PrepareDoor(door::Door& d, int fd) {
  d.line = platform::MakeFdLine(fd, fd);
  int status = 0;
  d.line->Open(1, status, true);
  auto& c = d.caller;
  c.caller_name = "Bench Caller";
  c.baud_text = "38400";
  c.local_mode = 0;
  c.ansi_enabled = 0;
  c.local_display = -1;
  c.minutes_allowed = 999;
  c.minutes_left = 999;
  c.logon_minute = static_cast<int16_t>(common::MinuteOfDay(d.clock.Now()));
  d.state.door_start_minute = c.logon_minute;
  d.state.door_title = "Varnok";
  d.state.inactivity_limit = 180;
}

// Reads what the door sends until `wanted` has arrived; the rest of the read is kept in
// `pending` for the next call.
bool ReadUntil(int fd, char wanted, std::string& pending, int timeout_ms) {
  for (;;) {
    const size_t at = pending.find(wanted);
    if (at != std::string::npos) {
      pending.erase(0, at + 1);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

int Run();

int main() {
  try {
    return Run();
  } catch (const door::ProgramEnd&) {
    std::printf("the door ended unexpectedly\n");
    return 1;
  }
}

int Run() {
  platform::InstallSignalHandlers();
  auto clock = platform::MakeSystemClock();
  auto console = platform::MakeHeadlessConsole();

  // 1. Idle at a prompt: a 10-second time-out, nobody types.
  {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 1;
    door::Door d(*clock, *console);
    PrepareDoor(d, fds[0]);
    const double cpu_before = CpuMs();
    const auto wall_before = std::chrono::steady_clock::now();
    door::InputLine(d, 0, 10, 10, 0, 0, "", 11, 0, 0, 0, 1);
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    const double cpu = CpuMs() - cpu_before;
    std::printf(
        "idle at a prompt: %.1f s waited, %.2f ms CPU (%.4f%% of one core), answer \"%s\"\n",
        wall_s, cpu, cpu / (wall_s * 10.0), d.state.input_text.c_str());
    d.line.reset();
    close(fds[0]);
    close(fds[1]);
  }

  // 2. Key to echo: the caller types one key at a time and waits for its echo.
  {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 1;
    door::Door d(*clock, *console);
    PrepareDoor(d, fds[0]);
    constexpr int kKeys = 500;
    std::vector<double> latencies_us;
    std::thread caller([&] {
      std::string pending;
      for (int i = 0; i < kKeys; ++i) {
        const char key = 'a' + static_cast<char>(i % 26);
        const auto sent = std::chrono::steady_clock::now();
        if (write(fds[1], &key, 1) != 1) break;
        if (!ReadUntil(fds[1], key, pending, 2000)) break;
        latencies_us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
        ReadUntil(fds[1], '\n', pending, 2000);  // the new line after the entry
      }
    });
    try {
      for (int i = 0; i < kKeys; ++i) door::InputLine(d, 1, 5, 10, 0, 1, "", 11, 0, 0, 0, 1);
    } catch (const door::ProgramEnd&) {
      caller.join();
      throw;
    }
    caller.join();
    if (latencies_us.empty()) {
      std::printf("key to echo: no echo seen\n");
      return 1;
    }
    std::sort(latencies_us.begin(), latencies_us.end());
    double sum = 0;
    for (const double v : latencies_us) sum += v;
    std::printf(
        "key to echo over a socket pair: %zu keys, median %.0f us, p99 %.0f us, mean %.0f us\n",
        latencies_us.size(), latencies_us[latencies_us.size() / 2],
        latencies_us[latencies_us.size() * 99 / 100], sum / latencies_us.size());
    d.line.reset();
    close(fds[0]);
    close(fds[1]);
  }
  return 0;
}
