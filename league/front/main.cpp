// varnleague: the league's commands, run by the sysop or from cron or a systemd timer in
// the door's directory. A run that did its work prints nothing (cron mails nothing) and
// exits 0: its line, what it did, is in VARNLEAG.LOG, and on standard output with -v;
// keygen always prints its line, which the sysop acts on. A run that cannot do its work
// says why in one line on standard error and in VARNLEAG.LOG (exit status 1); a wrong
// command line gets exit status 2.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/usage.h"
#include "league/files/config.h"
#include "league/front/commands.h"
#include "league/front/usage.h"
#include "league/run/event_log.h"
#include "platform/os/clock.h"

namespace {

// A line for a terminal: names from other boards and paths from the configuration in it
// have their terminal controls made visible.
int Say(std::FILE* to, const std::string& line) {
  std::fprintf(to, "%s\n", common::WithoutTerminalControls(line).c_str());
  return std::fflush(to) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = common::AnswerHelpOrVersion(argc, argv, "varnleague", league::kUsage))
    return *answered;
  // A pipe closed under it (cron's mail, a pager) must not end a run half-way.
  signal(SIGPIPE, SIG_IGN);
  // The command word, with -v (--verbose) before or after it.
  std::string_view command;
  bool verbose = false, wrong = argc < 2 || argc > 3;
  for (int i = 1; i < argc && !wrong; ++i) {
    const std::string_view word = argv[i];
    if (word == "-v" || word == "--verbose") {
      wrong = verbose;
      verbose = true;
    } else {
      wrong = !command.empty();
      command = word;
    }
  }
  if (wrong ||
      (command != "keygen" && command != "send" && command != "receive" && command != "hub")) {
    Say(stderr,
        "usage: varnleague [-v] keygen | send | receive | hub (varnleague --help says more)");
    return 2;
  }
  auto clock = platform::MakeClockFromEnvironment();
  league::EventLog log(*clock, std::string(command));
  try {
    const league::LeagueConfig config = league::ReadConfig();
    std::string summary;
    if (command == "keygen") summary = league::RunKeygen(config);
    if (command == "send") summary = league::RunSend(config, *clock, log);
    if (command == "receive") summary = league::RunReceive(config, *clock, log);
    if (command == "hub") summary = league::RunHub(config, *clock, log);
    // The run's line in the log, unless an event of the run said it already.
    const std::vector<std::string>& logged = log.lines();
    if (command != "keygen" &&
        std::none_of(logged.begin(), logged.end(),
                     [&](const std::string& l) { return l.ends_with(": " + summary); }))
      log.Line(summary);
    log.Flush();
    if (verbose || command == "keygen")
      Say(stdout, "varnleague " + std::string(command) + ": " + summary);
    return 0;
  } catch (const std::exception& e) {
    const std::string reason = e.what();
    log.Line("failed: " + reason);
    try {
      log.Flush();
    } catch (...) {
    }
    Say(stderr, "varnleague " + std::string(command) + ": " + reason);
    return 1;
  }
}
