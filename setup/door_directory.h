#pragma once
// The door's directory made ready for its first caller: the instructions screen, today's
// day log (without one the door sends its first caller away with the notice that the
// log was deleted) and a configuration file per node. What holds data is never
// replaced: an existing VARN.ANS, VARN.USR (VARN.SCR and VARN.WIN are the door's own and
// not touched either) stays as it is, and so does an existing VARN<N>.CFG unless --force
// says so. Every file appears whole, by a rename or a link of a finished temporary file.
#include <string>
#include <vector>

#include "setup/setup_options.h"

namespace setup {

// The configuration file of a node, in CR LF lines: its drop file, the BBS's name, the
// sysop's first and last name (for GTUSER.BBS the COM port 1 and the node), then the
// game's fields "0,<games per day>,<bulletin>".
std::string ConfigFileText(const SetupOptions& options, int node, const std::string& drop_file);

// The day log begun today ("MM-DD-YYYY"): one record that counts no game.
std::string DayLogText(const std::string& today);

// "VARN1.CFG" ...
std::string ConfigFileName(int node);

struct FileOutcome {
  enum class What {
    kMade,      // it was not there
    kSame,      // it was there, as this run would write it
    kKept,      // it was there and stays (data, or a configuration without --force)
    kReplaced,  // a configuration file that differed, replaced by --force
  };
  std::string name;
  What what;
};

// A configuration file of that exact name in the directory: made when missing, left as it
// is when it holds `bytes`, kept when it differs unless `force` replaces it.
FileOutcome PutConfigFile(const fs::path& directory, const std::string& name,
                          const std::string& bytes, bool force);

// Makes the directory (and its parents) when missing, then its files, in this order:
// VARN.ANS (the bytes given), VARN.USR, VARN1.CFG ... Failures are thrown as SetupError;
// the files made before a failure stay, whole, and a second run completes the rest.
std::vector<FileOutcome> MakeDoorDirectory(const SetupOptions& options,
                                           const std::string& instructions,
                                           const std::string& today);

}  // namespace setup
