/*
 * Turns user ids and mode bits into message text, using the number when the lookup gives no name.
 */
#include "platform/os/owners.h"

#include <pwd.h>

#include <cstdio>
#include <vector>

namespace platform {

std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

std::string UserAndNumber(uid_t uid) {
  const std::string name = UserName(uid);
  const std::string number = "uid " + std::to_string(uid);
  // UserName's fallback equals the number, which would otherwise appear twice.
  return name == number ? number : name + " (" + number + ")";
}

std::string ModeText(mode_t mode) {
  char text[8];
  // The mask drops the file type: 0100644 gives "0644".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace platform
