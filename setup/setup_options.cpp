/*
 * Turns the words of the command line into a SetupOptions, or throws a SetupError at the first
 * thing wrong. ParseArguments works in two passes: the first sorts the words into a map of option
 * values, the directory and the force flag; the second checks and converts the values. The order
 * of the second pass matters: the bulletin's default is built from the directory, and the drop
 * files from the node count.
 */
#include "setup/setup_options.h"

#include <map>
#include <optional>

#include "common/text.h"
#include "setup/checked_text.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

// Options that take a value, and --force, which takes none.
const std::vector<std::string> kValueOptions = {"--bbs",      "--nodes",       "--drop-file",
                                                "--bbs-name", "--sysop",       "--games-per-day",
                                                "--bulletin", "--instructions"};

Bbs BbsNamed(const std::string& name) {
  const std::string lower = common::ToLower(name);
  if (lower == "synchronet") return Bbs::kSynchronet;
  if (lower == "maximus") return Bbs::kMaximus;
  if (lower == "enigma") return Bbs::kEnigma;
  if (lower == "mystic") return Bbs::kMystic;
  if (lower == "wwiv") return Bbs::kWwiv;
  if (lower == "other") return Bbs::kOther;
  throw SetupError("--bbs " + Shown(name) +
                   " is none of synchronet, maximus, enigma, mystic, wwiv, other (any other BBS)");
}

// A whole number from `low` to `high`, in plain decimal digits.
int WholeNumber(const std::string& option, const std::string& text, int low, int high) {
  const std::string refusal = option + " must be a whole number from " + std::to_string(low) +
                              " to " + std::to_string(high);
  // Six digits at most keep the value under a million, so it cannot overflow an int. Leading zeros
  // count: 000012 is 12, 0000012 is refused.
  if (text.empty() || text.size() > 6) throw SetupError(refusal);
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') throw SetupError(refusal);
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) throw SetupError(refusal + ", not " + text);
  return value;
}

// An absolute `path` replaces the current directory, a relative one is joined to it. Dots are
// resolved by text alone, so nothing need exist: from /bbs, door/../varn/ becomes /bbs/varn/ and
// then loses its last slash. The root has no relative part and stays "/".
fs::path Absolute(const fs::path& current_directory, const std::string& path) {
  fs::path out = (current_directory / path).lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

}  // namespace

SetupOptions ParseArguments(const std::vector<std::string>& words,
                            const fs::path& current_directory) {
  std::map<std::string, std::string> values;
  std::optional<std::string> directory;
  bool force = false;
  bool options_end = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" or an empty word counts as the directory too, and after "--" so does a word that
    // begins with a dash.
    if (options_end || word.size() < 2 || word[0] != '-') {
      if (directory)
        throw SetupError("one DIRECTORY only, not " + Shown(*directory) + " and " + Shown(word));
      directory = word;
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    if (word == "--force") {
      force = true;
      continue;
    }
    // Splits at the first equals sign: --bulletin=a=b has the value a=b. Without one, substr(0,
    // npos) is the whole word.
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    bool known = false;
    for (const auto& option : kValueOptions) known = known || option == name;
    for (const auto& option : kLeagueOptions) known = known || option == name;
    if (!known)
      throw SetupError("unknown option " + Shown(name) + " (varnok-setup --help lists them)");
    if (values.count(name)) throw SetupError(name + " is given twice");
    if (equals != std::string::npos) {
      values[name] = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      values[name] = words[++i];
    } else {
      throw SetupError(name + " needs a value");
    }
  }

  // The reference points into `values`, whose entries stay put while others are added. An option
  // given with an empty value passes here; judging it is left to the check of that value.
  const auto required = [&](const std::string& name, const char* what) -> const std::string& {
    const auto found = values.find(name);
    if (found == values.end()) throw SetupError(name + " " + what + " is missing");
    return found->second;
  };
  SetupOptions options;
  options.bbs = BbsNamed(required(
      "--bbs", "(synchronet, maximus, enigma, mystic, wwiv or other: the BBS that runs it)"));
  options.nodes =
      WholeNumber("--nodes", required("--nodes", "(the number of nodes)"), 1, kMaxNodes);
  options.drop_file = required("--drop-file", "(the drop file the BBS writes, %N the node)");
  options.bbs_name =
      NameForDoor(required("--bbs-name", "(the BBS's name)"), "--bbs-name", kMaxNameLength);
  const std::string sysop = NameForDoor(required("--sysop", "(\"FIRST LAST\", the sysop's name)"),
                                        "--sysop", kMaxNameLength);
  // Only the first blank splits the name: ANN VAN DYKE gives ANN and VAN DYKE, a single word an
  // empty last name.
  const size_t blank = sysop.find(' ');
  options.sysop_first_name = sysop.substr(0, blank);
  options.sysop_last_name = blank == std::string::npos ? "" : common::Trim(sysop.substr(blank));
  // Asked with count first because values[...] would insert an empty entry, and ParseLeagueOptions
  // is handed this same map.
  if (values.count("--games-per-day"))
    options.games_per_day =
        WholeNumber("--games-per-day", values["--games-per-day"], 1, kMaxGamesPerDay);
  if (values.count("--instructions")) {
    if (values["--instructions"].empty()) throw SetupError("--instructions is empty");
    options.instructions = Absolute(current_directory, values["--instructions"]).string();
  }
  options.force = force;
  options.league = ParseLeagueOptions(values);

  if (!directory) throw SetupError("DIRECTORY (the door's directory) is missing");
  if (directory->empty()) throw SetupError("DIRECTORY is empty");
  options.directory = Absolute(current_directory, *directory);
  CheckCommandLinePath(options.directory.string(), "DIRECTORY");

  // The bulletin is the game's third field: a field ends at a comma.
  options.bulletin =
      values.count("--bulletin") ? values["--bulletin"] : (options.directory / "VARN.BUL").string();
  // The default path is checked as well, so a comma in DIRECTORY is refused here at the latest,
  // unless --bulletin names another file.
  CheckConfigPath(options.bulletin, "--bulletin");
  if (options.bulletin.find_first_of(",\"") != std::string::npos)
    throw SetupError("--bulletin may not hold a comma or a double quote");

  CheckConfigPath(options.drop_file, "--drop-file");
  if (options.nodes > 1 && !HasNodeCode(options.drop_file))
    throw SetupError("--drop-file must hold %N, the node number, for more than one node");
  // Building every node's path also refuses a DORINFO pattern for more than 36 nodes. One
  // drop_kind stands for all nodes, so each path must be of the same kind as node 1's.
  const std::vector<std::string> paths = NodeDropFiles(options);
  for (const std::string& path : paths) {
    const auto kind = DropKindOf(path);
    if (!kind || *kind != DropKindOf(paths.front()))
      throw SetupError("the door reads no drop file named like " + path +
                       " (DOOR32.SYS, DOOR.SYS, DORINFOx.DEF, ...)");
    options.drop_kind = *kind;
  }
  return options;
}

// Entry 0 is node 1, so front() and back() are the first and last node. It is all or nothing: 40
// nodes with the pattern DORINFO%N.DEF throw at node 37.
std::vector<std::string> NodeDropFiles(const SetupOptions& options) {
  std::vector<std::string> paths;
  for (int node = 1; node <= options.nodes; ++node) {
    const auto path = DropFileForNode(options.drop_file, node);
    if (!path)
      throw SetupError(
          "a DORINFOx.DEF name has one character for the node: nodes 1 to 36 "
          "(1-9, 0 for 10, a-z from 11), not " +
          std::to_string(node));
    paths.push_back(*path);
  }
  return paths;
}

}  // namespace setup
