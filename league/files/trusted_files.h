#pragma once
// What varnleague takes from a door directory that other users may write too (mode 1777
// or 0777, common on shared BBS trees): its folders VARNHUB/ and bad/, the key files and
// the members file are trusted only as varnwatch trusts its socket. Each must belong to
// a trusted user, be no symbolic link, and not be writable by group or others (a group
// may hold other users); otherwise the run ends with one line saying what to do. The
// trusted users are the running user and root, and for root also the owner of the door's
// directory (the BBS's user, whose league it is).
#include <filesystem>
#include <string_view>

#include "platform/files/plain_file.h"

namespace league {

namespace fs = std::filesystem;

// Failure unless `facts` (of the file at `path` as it was opened) are a trusted user's
// file that nobody else may write; `what` names it ("the key file").
void CheckTrusted(const fs::path& path, const platform::FileFacts& facts, std::string_view what);

// The folder at `path` (made, 0755, when missing and `make`); Failure unless it is a
// trusted folder. False when it is missing and not made.
bool CheckTrustedFolder(const fs::path& path, bool make);

}  // namespace league
