#include "setup/run_setup.h"

#include <unistd.h>

#include <exception>
#include <optional>

#include "common/basic_error.h"
#include "platform/files/files.h"
#include "setup/bbs_settings.h"
#include "setup/checked_text.h"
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

std::string NodeFiles(const SetupOptions& options) {
  const std::vector<std::string> drop_files = NodeDropFiles(options);
  std::string out = "Node 1 reads " + drop_files.front() + " (VARN1.CFG)";
  if (options.nodes > 1)
    out += std::string(options.nodes > 2 ? ", ..., node " : ", node ") +
           std::to_string(options.nodes) + " " + drop_files.back() + " (" +
           ConfigFileName(options.nodes) + ")";
  return out + ".\n";
}

std::string Afterwards(const SetupOptions& options, const RunContext& context) {
  const std::string directory = options.directory.string();
  std::string out;
  if (context.as_root)
    out +=
        "The door writes its files here as the BBS's user, who must own the directory:\n"
        "  chown -R bbs: " +
        directory + "    (bbs: the user the BBS runs as)\n";
  out +=
      "Daily maintenance, as the BBS's user: a crontab line (crontab -e)\n"
      "  5 0 * * *  cd " +
      directory + " && " + context.paths.Program("varnkill").string() +
      " >> varnkill.log 2>&1\n"
      "or the systemd user timer\n"
      "  systemctl --user enable --now varnkill@$(systemd-escape --path " +
      directory +
      ").timer\n"
      "A node's sysop console, while a caller plays: " +
      context.paths.Program("varnwatch").string() + " -d " + directory + " 1\n";
  return out;
}

void Run(const std::vector<std::string>& words, const RunContext& context, std::ostream& out) {
  const SetupOptions options = ParseArguments(words, context.current_directory);
  CheckBbsTakes(options, context.paths);
  const fs::path instructions = options.instructions.empty() ? context.paths.share / "VARN.ANS"
                                                             : fs::path(options.instructions);
  std::string screen;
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

  out << Report(options, outcomes) << NodeFiles(options);
  if (access(context.paths.Program("varn10").c_str(), X_OK) != 0)
    out << "There is no program " << context.paths.Program("varn10").string()
        << " yet: install varn10 beside varnok-setup.\n";
  out << "\n" << BbsSettings(options, context.paths) << "\n" << Afterwards(options, context);
  if (league) out << "\n" << LeagueSteps(options, *league, context.paths);
}

}  // namespace

int RunSetup(const std::vector<std::string>& words, const RunContext& context, std::ostream& out,
             std::ostream& err) {
  try {
    Run(words, context, out);
    out.flush();
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    err << "varnok-setup: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace setup
