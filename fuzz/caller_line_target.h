#pragma once
// The caller's raw bytes through a real caller line with its codecs (telnet as a door32
// host passes it on, UTF-8 from the caller's terminal), the ANSI detection and InputLine
// above them: what a door32 caller can send, end to end inside the door. The bytes wait
// in a pipe that is closed behind them (the end of input is the caller hanging up); what
// the door sends goes to /dev/null, so nothing ever blocks and no thread is needed.
//
// Input: a flag byte (1 telnet, 2 UTF-8, 4 the ANSI detection reads first, 8 auto return,
// 16 echo), the maximum length, then the caller's bytes.
//
// Checked: every InputLine call returns or ends the run through the orderly exit (exit
// code 0), never hangs, never crashes; what it returns is within its length and holds no
// control character or high byte; the door's cursor stays on the caller's screen.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "door/door.h"
#include "door/input.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/input_line_checks.h"
#include "platform/os/signals.h"
#include "support/memory_drop_file_io.h"
#include "support/test_door.h"

namespace varnok_fuzz::caller_line_target {

using varnok_fuzz::Check;

// The caller's bytes must fit in the pipe before the door reads any.
inline constexpr size_t kMaxInput = 16384;

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const int max_length = in.Byte() % 100;
  const std::string_view caller_bytes = in.Rest();

  platform::InstallSignalHandlers();
  int bytes[2];
  if (pipe2(bytes, O_CLOEXEC) != 0) return;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (std::string_view rest = caller_bytes; !rest.empty();) {
    const ssize_t n = write(bytes[1], rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  close(bytes[1]);

  {
    testing_support::TestDoor t;
    t->line = platform::MakeFdLine(bytes[0], nowhere);
    int status = 0;
    t->line->Open(1, status, true);
    if ((flags & 1) != 0) t->line->UseTelnet();
    if ((flags & 2) != 0) t->line->UseUtf8(true);
    t->run_shell = [] { return 0; };
    t->state.door_start_minute = 15 * 60;
    t->caller.logon_minute = 15 * 60;
    t->caller.minutes_left = 60;
    t->dropfile_io = std::make_unique<testing_support::MemoryDropFileIo>();
    t->caller.dropfile_kind = 3;
    t->caller.dropfile_path = "DOOR.SYS";
    t->line->RegisterCarrierHandler([&t] { door::CarrierLost(*t); });
    t->line->EnableCarrierNotification(true);

    bool ended = false;
    if ((flags & 4) != 0) {
      try {
        door::DetectAnsi(*t);
      } catch (const door::ProgramEnd& end) {
        Check(end.exit_code == 0, "the ANSI detection ended the door otherwise than in order");
        ended = true;
      }
    }
    // Every call takes at least one byte or ends the run at the end of the input.
    for (size_t call = 0; call <= caller_bytes.size() + 1 && !ended; ++call) {
      try {
        door::InputLine(*t, max_length, 30, 10, 0, (flags & 8) != 0 ? 1 : 0, "", 11, 0, 0, 0,
                        (flags & 16) != 0 ? 1 : 0);
        CheckReturnedEntry(*t, max_length, /*sysop_esc=*/false);
      } catch (const door::ProgramEnd& end) {
        Check(end.exit_code == 0, "the door ended with another exit code than 0");
        ended = true;
      }
    }
    Check(ended, "the end of the caller's input did not end the door");
  }
  close(bytes[0]);
  close(nowhere);
}

}  // namespace varnok_fuzz::caller_line_target
