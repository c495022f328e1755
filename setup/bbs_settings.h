#pragma once
// What the sysop sets on the BBS's side so that it starts the door on every node: the
// fields and lines of the BBS named, with the installed programs' own paths, for the
// drop file given. Copied as printed, they work for every node.
#include <string>

#include "setup/installed_paths.h"
#include "setup/setup_options.h"

namespace setup {

// Refused (SetupError) before anything is written: a drop file the BBS's door kind does
// not write or this recipe cannot use, or a path its command line cannot hold.
void CheckBbsTakes(const SetupOptions& options, const InstalledPaths& paths);

// The settings, as text for standard output.
std::string BbsSettings(const SetupOptions& options, const InstalledPaths& paths);

}  // namespace setup
