// varnleague: the league's commands, run by the sysop or from cron or a systemd timer in
// the door's directory. One line on standard output says what a run did (exit status
// 0); a run that cannot do its work says why in one line on standard error and in
// VARNLEAG.LOG (exit status 1); a wrong command line gets exit status 2.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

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
  const std::string_view command = argc == 2 ? argv[1] : "";
  if (command != "keygen" && command != "send" && command != "receive" && command != "hub") {
    Say(stderr, "usage: varnleague keygen | send | receive | hub (varnleague --help says more)");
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
    log.Flush();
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
