#pragma once
// Who owns a file, said in a message: the user's name, and the permission bits.
#include <sys/types.h>

#include <string>

namespace platform {

// "bbs", or "uid 1000" for a user without a name.
std::string UserName(uid_t uid);
// "bbs (uid 1000)", or "uid 1000" for a user without a name.
std::string UserAndNumber(uid_t uid);
// "0755": the permission bits (and set-ID and sticky bits) in octal.
std::string ModeText(mode_t mode);

}  // namespace platform
