// varn10, the door: builds the run's context and hands it to the game. Every end of the
// program, orderly or not, leaves through here: the line is closed, the terminal put
// back, and the exit code is 0 for an orderly end, 1 after the error trap. Nothing is
// written to standard error while the door runs for a caller (a BBS may show it to the
// caller); after the error trap one line says what failed, at the very end.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/text.h"
#include "common/usage.h"
#include "door/door.h"
#include "door/error_lines.h"
#include "door/error_route.h"
#include "door/exit.h"
#include "door/startup.h"
#include "game/flow.h"
#include "game/usage.h"
#include "platform/console/local_console.h"
#include "platform/os/clock.h"
#include "platform/os/signals.h"
#include "platform/os/system.h"

namespace {

// VARNOK_TEST_ROLLS="3,1,4": the rolls of an end-to-end test, in turn.
game::RollSource RollSourceFromEnvironment() {
  const std::string script = platform::GetEnv("VARNOK_TEST_ROLLS");
  if (script.empty()) return game::MakeClockSeededRollSource();
  std::vector<int> rolls;
  size_t start = 0;
  while (start <= script.size()) {
    const size_t comma = std::min(script.find(',', start), script.size());
    const std::string item = script.substr(start, comma - start);
    if (!common::Trim(item).empty()) rolls.push_back(static_cast<int>(common::ToLong(item)));
    start = comma + 1;
  }
  return game::MakeScriptedRollSource(std::move(rolls));
}

// The error trap for a failure no unit handled; a failure inside the trap itself ends
// the run quietly. The exit code.
int Trap(door::Door& d, int error, const std::string& what) {
  try {
    door::ErrorTrap(d, door::error_line::kGame, error, what);
  } catch (const door::ProgramEnd& end) {
    return end.exit_code;
  } catch (...) {
  }
  return door::kErrorTrapExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = common::AnswerHelpOrVersion(argc, argv, "varn10", game::kUsage))
    return *answered;
  platform::InstallSignalHandlers();
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const std::string flags = door::CommandFlags(tail);
  const bool local = flags.find("LOCAL") != std::string::npos;
  const bool fossil = flags.find("FD") != std::string::npos;
  const bool port = flags.find("PORT=") != std::string::npos;

  auto clock = platform::MakeClockFromEnvironment();
  // A DOOR32.SYS host, or one that gives the door its port, keeps standard input, output
  // and error (and often the controlling terminal) for itself: the door draws nothing
  // there and reads no key from there. So does a door whose configuration cannot be
  // read: nothing tells then whether they are the caller's line.
  auto console = local ? platform::MakeLocalConsole(-1, -1, true)
                 : port || door::StandardIoMayBeTheBbss(tail)
                     ? platform::MakeHeadlessConsole()
                     : platform::MakeLocalConsole(fossil ? 0 : -1, fossil ? 1 : -1, false);
  // VARNOK_SCREEN_DUMP=file: the local screen in the .BIN format, kept current (pictures
  // for the documentation; ansilove renders it).
  console->SetScreenDumpPath(platform::GetEnv("VARNOK_SCREEN_DUMP"));
  console->KeepLastScreenAtShutdown();
  door::Door d(*clock, *console);
  d.watch_socket = true;  // sysops may watch the node with varnwatch
  game::GameDoor g(d);
  g.roll_source = RollSourceFromEnvironment();

  int exit_code = 0;
  try {
    game::RunGameDoor(g, tail);
  } catch (const door::ProgramEnd& end) {
    exit_code = end.exit_code;
  } catch (const common::BasicError& e) {
    exit_code = Trap(d, e.number(), e.what());
  } catch (const std::exception& e) {
    exit_code = Trap(d, common::error::kIllegalFunctionCall,
                     std::string("an unexpected failure: ") + e.what());
  }
  try {
    if (d.line) d.line->Close();
    // The last screen (the farewell, "Carrier lost ...", "Returning you to DOS") is
    // shown and dumped before the console goes.
    console->Present();
    console->Shutdown();
  } catch (...) {
  }
  // Not on a standard error that is the caller's line (a BBS's node terminal): the
  // system log has the line then.
  door::DivertErrorReport(d);
  // After the error trap, one line for the BBS's log: the door has ended, so no caller
  // sees standard error any more. No program name in front: the BBSes that log a door's
  // standard error put it there themselves.
  if (!d.state.error_report.empty()) {
    const std::string line = d.state.error_report + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return exit_code;
}
