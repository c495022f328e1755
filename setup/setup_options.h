#pragma once
// varnok-setup's command line, every value checked before anything is written.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/league_options.h"
#include "setup/node_paths.h"

namespace setup {

namespace fs = std::filesystem;

enum class Bbs { kSynchronet, kMaximus, kEnigma, kMystic, kWwiv, kOther };

inline constexpr int kMaxNodes = 999;
inline constexpr int kMaxGamesPerDay = 999;
// A name fits the title screen's "Brought to you by ..." line of 80 columns.
inline constexpr size_t kMaxNameLength = 60;

struct SetupOptions {
  Bbs bbs = Bbs::kOther;
  int nodes = 0;
  std::string drop_file;  // the pattern, `%N` the node number
  DropKind drop_kind = DropKind::kOther;
  std::string bbs_name;  // code page 437, as the configuration file holds it
  std::string sysop_first_name, sysop_last_name;
  int games_per_day = 3;
  std::string bulletin;      // the top-list bulletin's path
  std::string instructions;  // the VARN.ANS to copy; empty for the installed one
  bool force = false;        // existing configuration files are replaced
  fs::path directory;        // the door's directory, absolute
  // The board's league, when it joins one.
  std::optional<LeagueOptions> league;
};

// The options from the words after the program name; relative paths are taken from
// `current_directory`. Refused with SetupError (one line saying what is wrong).
SetupOptions ParseArguments(const std::vector<std::string>& words,
                            const fs::path& current_directory);

// The drop file of each node, 1 to options.nodes.
std::vector<std::string> NodeDropFiles(const SetupOptions& options);

}  // namespace setup
