#include "varnwatch/node_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "platform/watch/watch_server.h"
#include "varnwatch/connection.h"

namespace varnwatch {

namespace {

namespace fs = std::filesystem;

// The node number of a socket's name ("node12.sock" is 12); -1 for other names.
int NodeOfName(const std::string& name) {
  if (name.size() < 10 || name.rfind("node", 0) != 0 || !name.ends_with(".sock")) return -1;
  const std::string digits = name.substr(4, name.size() - 9);
  if (digits.empty() || digits.size() > 5 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::atoi(digits.c_str());
}

// A code page 437 text for the sysop's UTF-8 terminal, padded or cut to `width` columns.
std::string Column(const std::string& cp437, size_t width) {
  std::string text = cp437.substr(0, width);
  text += std::string(width - text.size(), ' ');
  return common::Cp437GlyphsToUtf8(text);
}

}  // namespace

int ListNodes(std::FILE* out) {
  std::error_code error;
  std::vector<int> nodes;
  std::error_code missing;
  if (fs::is_directory(platform::kWatchFolder, missing)) {
    for (const auto& entry : fs::directory_iterator(platform::kWatchFolder, error)) {
      const int node = NodeOfName(entry.path().filename().string());
      if (node >= 0) nodes.push_back(node);
    }
  }
  if (error) {
    std::fprintf(out, "varnwatch: cannot read %s: %s\n", platform::kWatchFolder,
                 error.message().c_str());
    return 1;
  }
  std::sort(nodes.begin(), nodes.end());
  int shown = 0;
  for (const int node : nodes) {
    std::string why;
    auto connection = Connection::Open(node, why);
    if (!connection) continue;  // a killed door's socket: the next door of the node removes it
    if (shown++ == 0) {
      std::fprintf(out, "%5s  %-25s %5s  %s\n", "Node", "Caller", "Left", "Doing");
    }
    const auto hello = ReadHello(*connection, why);
    if (!hello) {
      std::fprintf(out, "%5d  (%s)\n", node, why.c_str());
      continue;
    }
    std::fprintf(out, "%5d  %s %5d  %s\n", node, Column(hello->caller, 25).c_str(),
                 hello->minutes_left, common::Cp437GlyphsToUtf8(hello->activity).c_str());
  }
  if (shown == 0) std::fprintf(out, "No node is running in this directory.\n");
  return 0;
}

}  // namespace varnwatch
