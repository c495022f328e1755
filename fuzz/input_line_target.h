#pragma once
// The caller's input stream through door::InputLine: a test door (fake clock that jumps
// to every deadline, headless console, the caller on a socket pair) is given the fuzz
// bytes as the caller's keys, after which the caller's side stops sending. InputLine is
// called again and again; each call must return or end the run with door::ProgramEnd
// (the end of input is carrier loss), never hang, never crash. What it returns is
// within its maximum length and holds no control character or high byte, and the door's
// cursor stays on the caller's screen.
//
// Input: max length (bit 7: the line carries telnet, as a door32 host's raw telnet
// stream does), time-out seconds (bit 7: the caller's terminal takes UTF-8), a flag byte (1 auto
// return, 2 echo, 4 ANSI, 8 colour, 16 the caller hangs up instead of only ending its input, 32 a
// prompt with markup, 64 a local run, 128 the ANSI detection reads first), then the caller's bytes;
// after a cut mark "\n--8<--\n", the sysop's keys (a character, or NUL and a scan code).
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "door/door.h"
#include "door/input.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/input_line_checks.h"
#include "fuzz/work_dir.h"
#include "platform/os/signals.h"
#include "support/memory_drop_file_io.h"
#include "support/test_door.h"

namespace varnok_fuzz::input_line_target {

using varnok_fuzz::Check;

// What the door sends is read and dropped, so that its writes never block. Ends, however
// the input ends, by shutting the door's side, which the reading thread sees as the end.
class Drain {
 public:
  Drain(int caller_fd, int door_fd) : fd_(caller_fd), door_fd_(door_fd) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    thread_ = std::thread([this] {
      char buf[8192];
      while (read(fd_, buf, sizeof buf) > 0) {
      }
    });
  }
  ~Drain() {
    shutdown(door_fd_, SHUT_RDWR);
    thread_.join();
  }

 private:
  int fd_;
  int door_fd_;
  std::thread thread_;
};

inline void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

inline std::vector<std::string> LocalKeys(const std::string& bytes) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      keys.push_back(bytes.substr(i, 2));
      ++i;
    } else {
      keys.push_back(bytes.substr(i, 1));
    }
  }
  return keys;
}

// Longer inputs do not fit in the socket buffer before the door reads.
inline constexpr size_t kMaxInput = 32768;

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t length_byte = in.Byte();
  const int max_length = (length_byte & 0x7f) % 100;
  const bool telnet = (length_byte & 0x80) != 0;
  const uint8_t timeout_byte = in.Byte();
  const int32_t timeout = (timeout_byte & 0x7f) % 120;
  const bool utf8 = (timeout_byte & 0x80) != 0;
  const uint8_t flags = in.Byte();
  const std::vector<std::string> files = in.Files();
  const std::string caller_bytes = files[0];
  const std::vector<std::string> keys =
      files.size() > 1 ? LocalKeys(files[1]) : std::vector<std::string>{};

  platform::InstallSignalHandlers();  // as the door does: a dead line is no SIGPIPE
  testing_support::TestDoorOptions options;
  options.remote = (flags & 64) == 0;
  options.ansi = (flags & 4) != 0;
  options.color = (flags & 8) != 0;
  testing_support::TestDoor t(options);
  t->run_shell = [] { return 0; };
  t->state.door_start_minute = 15 * 60;
  t->caller.logon_minute = 15 * 60;
  t->caller.minutes_left = 60;
  auto io = std::make_unique<testing_support::MemoryDropFileIo>();
  t->dropfile_io = std::move(io);
  t->caller.dropfile_kind = 3;
  t->caller.dropfile_path = "DOOR.SYS";
  for (const auto& key : keys) t->console.PushKey(key);

  if (t->line && telnet) t->line->UseTelnet();
  if (t->line && utf8) t->line->UseUtf8(true);
  if (t->line) {
    t->line->RegisterCarrierHandler([&t] { door::CarrierLost(*t); });
    t->line->EnableCarrierNotification(true);
  }
  const int caller_fd = t.caller_fd;
  SendAll(caller_fd, caller_bytes);
  if ((flags & 16) != 0) {
    t.HangUp();
  } else {
    shutdown(caller_fd, SHUT_WR);
  }
  std::unique_ptr<Drain> drain;
  if (t.caller_fd >= 0) drain = std::make_unique<Drain>(t.caller_fd, t.door_fd);

  const std::string prompt = (flags & 32) != 0 ? "`bright yellow`Your move `cyan`? " : "";
  bool ended = false;
  if ((flags & 128) != 0) {
    try {
      door::DetectAnsi(*t);
    } catch (const door::ProgramEnd&) {
      ended = true;
    }
  }
  // Every call reads at least one key or ends the run; a local run without keys waits
  // out its idle limit.
  for (size_t call = 0; call < caller_bytes.size() + keys.size() + 2 && !ended; ++call) {
    try {
      door::InputLine(*t, max_length, timeout, 10, 0, flags & 1, prompt, 11, 0, 0, 0,
                      (flags & 2) != 0 ? 1 : 0);
      CheckReturnedEntry(*t, max_length, /*sysop_esc=*/true);
    } catch (const door::ProgramEnd& end) {
      Check(end.exit_code == 0, "the door ended with another exit code than 0");
      ended = true;
    }
  }
}

}  // namespace varnok_fuzz::input_line_target
