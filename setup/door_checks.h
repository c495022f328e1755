#pragma once
// What varnok-setup checks in the door's directory after making it, for the user the
// door will run as: that the door can replace its data files there (it writes them whole
// under a temporary name and renames them into place, so it must be able to write the
// directory), and that every file the door reads or writes is a plain file of that user,
// not a link, nothing others may write. Each problem is a warning that says what to do;
// the run goes on (the sysop may be about to fix it).
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "setup/door_directory.h"
#include "setup/setup_options.h"

namespace setup {

namespace fs = std::filesystem;

// The user the door runs as: the BBS's user, who owns the door's directory. A directory
// of root's (or none yet) says nothing: then it is the user varnok-setup runs as, unless
// that is root too, when nobody is known yet (the sysop is told to chown the directory).
struct DoorUser {
  std::optional<uid_t> uid;
  std::string name;  // "bbs", or "uid 1000"; "bbs" as a stand-in when nobody is known
};
DoorUser DoorUserOf(const fs::path& directory, uid_t running_as);

// The warnings, each one paragraph (no line end inside): the directory the door cannot
// write, each file of `outcomes` (and the door's own VARN.SCR, VARN.WIN and bulletin where
// they are there) that is a link, no plain file, another user's or writable by others,
// and each node's drop-file folder that does not exist (yet).
std::vector<std::string> DoorChecks(const SetupOptions& options,
                                    const std::vector<FileOutcome>& outcomes, const DoorUser& user);

}  // namespace setup
