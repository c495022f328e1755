#include "varnwatch/node_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/watch/watch_server.h"
#include "varnwatch/connection.h"
#include "varnwatch/door_text.h"
#include "varnwatch/trusted_door.h"

namespace varnwatch {

namespace {

namespace fs = std::filesystem;

// The node number of a socket's name ("node12.sock" is 12); -1 for other names.
int NodeOfName(const std::string& name) {
  if (name.size() < 10 || name.rfind("node", 0) != 0 || !name.ends_with(".sock")) return -1;
  // Nine characters are fixed, "node" and ".sock": "node12.sock" has 11, which leaves 2 digits
  // from position 4. The limit of five digits below keeps atoi within an int.
  const std::string digits = name.substr(4, name.size() - 9);
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::atoi(digits.c_str());
}

// "No node is running in /srv/x: varnwatch looks in the directory it runs in ..."
void NoNode(std::FILE* out, const Asked& asked) {
  std::error_code error;
  const std::string here = fs::current_path(error).string();
  const std::string where = WhereVarnwatchLooks(asked);
  std::fprintf(out, "No node is running in %s%s.\n", VisibleText(here).c_str(),
               where.empty() ? "" : (": " + where).c_str());
}

}  // namespace

int ListNodes(std::FILE* out, std::FILE* err, const Asked& asked) {
  std::string why;
  bool missing = false;
  const auto folder = WatchFolder::Open(asked, why, missing);
  if (!folder) {
    if (missing) {
      NoNode(out, asked);
      std::fflush(out);
      return 0;
    }
    std::fprintf(err, "varnwatch: %s\n", why.c_str());
    return 1;
  }
  std::error_code error;
  std::vector<int> nodes;
  for (const auto& entry : fs::directory_iterator(platform::kWatchFolder, error)) {
    const int node = NodeOfName(entry.path().filename().string());
    if (node >= 0) nodes.push_back(node);
  }
  if (error) {
    std::fprintf(err, "varnwatch: cannot read %s: %s\n", platform::kWatchFolder,
                 error.message().c_str());
    return 1;
  }
  std::sort(nodes.begin(), nodes.end());
  int shown = 0;
  int code = 0;
  for (const int node : nodes) {
    bool no_door = false;
    auto connection = Connection::Open(*folder, node, why, no_door);
    if (!connection) {
      // A killed door's socket (the next door of the node replaces it) is no node; a
      // socket that is not to be trusted is said so, and the list ends with status 1.
      if (!no_door) {
        std::fprintf(err, "varnwatch: node %d: %s\n", node, why.c_str());
        code = 1;
      }
      continue;
    }
    if (shown++ == 0) {
      std::fprintf(out, "%5s  %-25s %5s  %s\n", "Node", "Caller", "Left", "Doing");
    }
    const auto hello = ReadHello(*connection, why);
    if (!hello) {
      std::fprintf(out, "%5d  (%s)\n", node, why.c_str());
      continue;
    }
    std::fprintf(out, "%5d  %s %5d  %s\n", node, VisibleColumn(hello->caller, 25).c_str(),
                 hello->minutes_left, VisibleText(hello->activity).c_str());
  }
  if (shown == 0) NoNode(out, asked);
  std::fflush(out);
  return code;
}

}  // namespace varnwatch
