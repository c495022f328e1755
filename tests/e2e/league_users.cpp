/*
 * Counts upward from a given id, asking the system's user and group databases, until enough unused
 * ids are found.
 */
#include "league_users.h"

#include <grp.h>
#include <pwd.h>

namespace e2e {

std::vector<uint32_t> UnusedUserIds(uint32_t first, size_t count) {
  std::vector<uint32_t> ids;
  for (uint32_t id = first; ids.size() < count; ++id)
    if (getpwuid(id) == nullptr && getgrgid(id) == nullptr) ids.push_back(id);
  return ids;
}

std::vector<uint32_t> UnusedGroupIds(uint32_t first, size_t count) {
  std::vector<uint32_t> ids;
  // Nothing is reserved, so a repeated call can return the same ids.
  for (uint32_t id = first; ids.size() < count; ++id)
    if (getgrgid(id) == nullptr && getpwuid(id) == nullptr) ids.push_back(id);
  return ids;
}

}  // namespace e2e
