// varnkill, the maintenance program: run once a day in the door's directory. It takes
// no arguments. On a terminal its lines are drawn on the screen with short pauses that a
// key ends; without one (cron, a BBS event with redirected output) they are written to
// standard output as plain text and the pauses are skipped.
//
// Exit code 0 when the work is done or there was nothing to do (no score file); 1 when
// a file could not be read or written, with the reason on the screen or output.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>

#include "common/basic_error.h"
#include "common/usage.h"
#include "maint/maintenance.h"
#include "maint/usage.h"
#include "platform/console/local_console.h"
#include "platform/os/clock.h"

int main(int argc, char** argv) {
  if (const auto answered = common::AnswerHelpOrVersion(argc, argv, "varnkill", maint::kUsage))
    return *answered;
  auto clock = platform::MakeClockFromEnvironment();
  // The screen only when both standard input and output are a terminal: output sent to
  // a file or a pipe is plain text, even when a terminal could be reached otherwise.
  const bool on_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  auto console = on_terminal ? platform::MakeLocalConsole(-1, -1, /*local_only=*/true)
                             : platform::MakeHeadlessConsole();
  auto output = console->HasTerminal() ? maint::MakeConsoleOutput(*console, *clock)
                                       : maint::MakePlainOutput(std::cout, *clock);
  int exit_code = 0;
  std::string summary;
  std::string changes;
  try {
    summary = maint::SummaryLine(maint::RunMaintenance(*clock, *output, &changes));
  } catch (const std::exception& e) {
    const auto* basic = dynamic_cast<const common::BasicError*>(&e);
    summary = "Varnok maintenance failed: " + std::string(e.what()) +
              (basic ? " (error " + std::to_string(basic->number()) + ")" : "");
    output->Print(12, 1, 12, summary);
    output->Pause(5);
    exit_code = 1;
  }
  // The terminal's screen is given back as it was, and the run's screen goes with the
  // terminal's alternate screen: its summary line is what stays on the terminal. Plain
  // output has said it already.
  const bool terminal = console->HasTerminal();
  console->Shutdown();
  if (terminal) {
    if (!changes.empty()) std::cout << changes << '\n';
    (exit_code == 0 ? std::cout : std::cerr) << summary << '\n';
  }
  return exit_code;
}
