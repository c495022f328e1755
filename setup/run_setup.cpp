/*
 * Turns one varnok-setup command line into a ready door directory and a printed guide for the
 * sysop. Run goes in order: it checks the options, reads the instructions screen, makes the door's
 * files and, when asked, the league's, then prints. The helpers before it each return a finished
 * piece of text, so nothing reaches `out` until the files have been made. Refusals travel as
 * exceptions up to RunSetup, which turns them into one line on `err` and exit code 1.
 */
#include "setup/run_setup.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "common/basic_error.h"
#include "platform/files/files.h"
#include "setup/bbs_settings.h"
#include "setup/checked_text.h"
#include "setup/door_checks.h"
#include "setup/door_directory.h"
#include "setup/league_setup.h"
#include "setup/setup_error.h"
#include "setup/setup_options.h"

namespace setup {

namespace {

using What = FileOutcome::What;

// Names after a heading, wrapped under it within 80 columns.
std::string NameList(const std::string& heading, const std::vector<std::string>& names) {
  if (names.empty()) return "";
  std::string out = heading;
  size_t column = heading.size();
  for (const std::string& name : names) {
    // The 1 is the blank before the name: at column 70 a name of 8 characters still fits (79), one
    // of 9 starts a new line.
    if (column + 1 + name.size() > 79) {
      out += "\n   ";
      column = 3;
    }
    out += " " + name;
    column += 1 + name.size();
  }
  return out + "\n";
}

std::string Report(const SetupOptions& options, const std::vector<FileOutcome>& outcomes) {
  std::vector<std::string> made, same, kept_data, kept_config, replaced;
  for (const FileOutcome& o : outcomes) {
    // The length is tested first because size() - 4 would wrap round for a shorter name and make
    // substr throw. The split matters for kKept alone: --force would replace a configuration file,
    // but not a data file.
    const bool config = o.name.size() > 4 && o.name.substr(o.name.size() - 4) == ".CFG";
    if (o.what == What::kMade) made.push_back(o.name);
    if (o.what == What::kSame) same.push_back(o.name);
    if (o.what == What::kKept) (config ? kept_config : kept_data).push_back(o.name);
    if (o.what == What::kReplaced) replaced.push_back(o.name);
  }
  std::string out = "Door directory " + options.directory.string() + ":\n";
  out += NameList("  made:", made);
  out += NameList("  there already, unchanged:", same);
  out += NameList("  there already, kept as they are:", kept_data);
  out +=
      NameList("  kept, though they differ from this run's (--force replaces them):", kept_config);
  out += NameList("  replaced (--force):", replaced);
  return out;
}

// Names the first and last node only: 2 nodes are joined by ", node 2", 5 nodes by ", ..., node
// 5". front() needs at least one node, which ParseArguments ensures.
std::string NodeFiles(const SetupOptions& options) {
  const std::vector<std::string> drop_files = NodeDropFiles(options);
  std::string out = "Node 1 reads " + drop_files.front() + " (VARN1.CFG)";
  if (options.nodes > 1)
    out += std::string(options.nodes > 2 ? ", ..., node " : ", node ") +
           std::to_string(options.nodes) + " " + drop_files.back() + " (" +
           ConfigFileName(options.nodes) + ")";
  return out + ".\n";
}

// A paragraph broken into lines of at most 79 columns at blanks, the lines after the
// first indented by `indent`.
std::string Wrapped(const std::string& text, size_t indent) {
  std::string out, line;
  for (size_t at = 0; at < text.size();) {
    const size_t blank = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, blank - at);
    at = blank + 1;
    if (word.empty()) continue;
    // A word is never split: one longer than a line runs past column 79. A fresh indented line
    // already ends in a blank, so its first word gets no second one.
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      out += line + "\n";
      line = std::string(indent, ' ');
    }
    if (!line.empty() && line.back() != ' ') line += ' ';
    line += word;
  }
  return out + line + "\n";
}

// Where the sysop finds the BBS's user, the user the BBS runs as, and so its doors.
std::string WhereTheBbsUserIs(Bbs bbs) {
  if (bbs == Bbs::kSynchronet)
    return "Synchronet's User= in the [UNIX] section of ctrl/sbbs.ini, or the user who starts "
           "sbbs";
  return "the User= of the BBS's systemd service, or the user who starts the BBS";
}

// The commands are appended after Wrapped, not passed through it, so that they are not broken at
// some blank and can be copied whole. The ownership advice has three cases: with no uid known it
// asks for a chown, a run as root names the user the BBS must run as, and any other run says
// nothing of it.
std::string Afterwards(const SetupOptions& options, const RunContext& context,
                       const DoorUser& user) {
  const std::string directory = options.directory.string();
  const std::string& name = user.name;
  std::string out;
  if (!user.uid) {
    out += Wrapped("The door writes its files here as the BBS's user, the user the BBS runs as (" +
                       WhereTheBbsUserIs(options.bbs) +
                       "). That user must own the directory: as root,",
                   0) +
           "  chown -R bbs: " + directory + "    (bbs: the BBS's user)\n";
  } else if (context.as_root) {
    out += Wrapped("The files are " + name + "'s, the owner of " + directory +
                       ": the BBS must run the door as " + name + " (" +
                       WhereTheBbsUserIs(options.bbs) + ").",
                   0);
  }
  const std::string varnkill = context.paths.Program("varnkill").string();
  // The cron line changes to the door's directory first, so varnkill.log lands there and a failed
  // cd keeps varnkill from running. In the systemd lines the order counts: lingering starts the
  // user's manager without a login, and as runuser opens no login session, XDG_RUNTIME_DIR must be
  // given for systemctl to find that manager.
  out += Wrapped("Daily maintenance, as the BBS's user: a line of its crontab (crontab -e as " +
                     name + ", crontab -u " + name + " -e as root)",
                 0) +
         "  5 0 * * *  cd " + directory + " && " + varnkill +
         " >> varnkill.log 2>&1\n"
         "or the systemd user timer, set up once as root (its timers run without a login):\n"
         "  loginctl enable-linger " +
         name + "\n  runuser -u " + name + " -- env XDG_RUNTIME_DIR=/run/user/$(id -u " + name +
         ") \\\n      systemctl --user enable --now varnkill@$(systemd-escape --path " + directory +
         ").timer\n"
         "A node's sysop console, while a caller plays (as " +
         name + " or as root):\n  " + context.paths.Program("varnwatch").string() + " -d " +
         directory + " 1\n";
  return out;
}

void Run(const std::vector<std::string>& words, const RunContext& context, std::ostream& out) {
  const SetupOptions options = ParseArguments(words, context.current_directory);
  CheckBbsTakes(options, context.paths);
  const fs::path instructions = options.instructions.empty() ? context.paths.share / "VARN.ANS"
                                                             : fs::path(options.instructions);
  std::string screen;
  // Read before MakeDoorDirectory, so that a missing screen is refused before the door's files are
  // made.
  try {
    screen = platform::ReadWholeFile(instructions);
  } catch (const common::BasicError&) {
    throw SetupError("no instructions screen at " + Shown(instructions.string()) +
                     " (--instructions FILE names one)");
  }
  std::vector<FileOutcome> outcomes = MakeDoorDirectory(options, screen, context.today);
  std::optional<LeagueFiles> league;
  if (options.league) {
    league = MakeLeagueFiles(options);
    outcomes.insert(outcomes.end(), league->files.begin(), league->files.end());
  }
  const DoorUser user = DoorUserOf(options.directory, context.running_as);

  out << Report(options, outcomes) << NodeFiles(options);
  // What would keep the door from working with what is here, and what to do about it.
  for (const std::string& warning : DoorChecks(options, outcomes, user))
    out << Wrapped("Warning: " + warning, 2);
  // A missing varn10 is only reported: the run still counts as done and the exit code stays 0.
  if (access(context.paths.Program("varn10").c_str(), X_OK) != 0)
    out << "There is no program " << context.paths.Program("varn10").string()
        << " yet: install varn10 beside varnok-setup.\n";
  out << "\n" << BbsSettings(options, context.paths) << "\n" << Afterwards(options, context, user);
  if (league) out << "\n" << LeagueSteps(options, *league, context.paths);
}

}  // namespace

int RunSetup(const std::vector<std::string>& words, const RunContext& context, std::ostream& out,
             std::ostream& err) {
  try {
    Run(words, context, out);
    // A failed write may show only when buffered text goes out, so the stream is flushed before it
    // is tested; a full disk then gives 1.
    out.flush();
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    err << "varnok-setup: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace setup
