#pragma once
// One run of varnok-setup: the command line checked, the door's directory made ready,
// then what was made and the BBS's settings on `out`. Not interactive: a script can run
// it, and run it again.
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "setup/installed_paths.h"

namespace setup {

struct RunContext {
  InstalledPaths paths;                     // the installed programs and shared files
  std::filesystem::path current_directory;  // where relative paths start
  std::string today;                        // "MM-DD-YYYY", the day log's date
  bool as_root = false;                     // the files made are root's until chown
  uid_t running_as = geteuid();             // the user varnok-setup runs as
};

// The exit code: 0 when the directory is ready, 1 after a refusal or a failure, which is
// one line on `err` ("varnok-setup: ...").
int RunSetup(const std::vector<std::string>& words, const RunContext& context, std::ostream& out,
             std::ostream& err);

}  // namespace setup
