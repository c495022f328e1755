/*
 * Turns the command line's league values into one checked LeagueOptions, or into nothing when no
 * league option was given. Completeness is settled first, so the later lookups cannot miss; then
 * the values are checked one after another, and the first that fails throws a SetupError naming
 * its option. The two folders are compared last, once both are known to be full paths.
 */
#include "setup/league_options.h"

#include <filesystem>

#include "league/files/limits.h"
#include "setup/checked_text.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

league::Address AddressOption(const std::string& option, const std::string& text) {
  const auto address = league::ParseAddress(text);
  if (!address)
    throw SetupError(option + " " + Shown(text) +
                     " is no FTN address (zone:net/node or zone:net/node.point)");
  return *address;
}

// A folder of the mailer: varnleague takes it as written, from "/", and so does binkd.
std::string FolderOption(const std::string& option, const std::string& path) {
  CheckConfigPath(path, option);
  if (path.front() != '/') throw SetupError(option + " must be a full path, from /");
  // binkd's configuration, where the folder goes too, splits its lines at blanks.
  if (path.find(' ') != std::string::npos)
    throw SetupError(option + " may hold no blank (the mailer's configuration names it)");
  return path;
}

}  // namespace

std::optional<LeagueOptions> ParseLeagueOptions(const std::map<std::string, std::string>& values) {
  std::vector<std::string> given, missing;
  // Both lists follow the order of kLeagueOptions, not the command line's: with --hub and
  // --address given, the message opens with --address.
  for (const std::string& option : kLeagueOptions)
    (values.count(option) ? given : missing).push_back(option);
  if (given.empty()) return std::nullopt;
  if (!missing.empty()) {
    std::string names;
    for (const std::string& option : missing) names += (names.empty() ? "" : ", ") + option;
    throw SetupError(given.front() + " needs the other league options too: " + names + " missing");
  }
  LeagueOptions options;
  options.league = NameForDoor(values.at("--league"), "--league", league::kMaxLeagueName);
  options.address = AddressOption("--address", values.at("--address"));
  options.board = NameForDoor(values.at("--board"), "--board", league::kMaxBoardName);
  options.hub = AddressOption("--hub", values.at("--hub"));
  options.outbound = FolderOption("--outbound", values.at("--outbound"));
  options.inbound = FolderOption("--inbound", values.at("--inbound"));
  // lexically_normal keeps a trailing slash, which would make /ftn/in/ and /ftn/in differ;
  // dropping it lets the comparison catch one folder spelled two ways.
  const auto folder = [](const std::string& path) {
    const fs::path normal = fs::path(path).lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
  };
  if (folder(options.outbound) == folder(options.inbound))
    throw SetupError("--outbound and --inbound are one folder: the mailer's are two");
  return options;
}

}  // namespace setup
