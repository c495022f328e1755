#include "door/error_route.h"

#include <vector>

#include "common/basic_error.h"
#include "door/startup.h"
#include "dropfile/door32_sys.h"
#include "platform/files/files.h"
#include "platform/os/error_channels.h"

namespace door {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// The descriptors of the door's own that carry the caller: none when the line is a port,
// a socket the door made, or a device it opened itself.
std::vector<int> CallerDescriptors(const Door& door) {
  const DoorState& state = door.state;
  if (LocalRequested(state) || PortWord(state)) return {};
  if (state.fossil_mode == 1) return {kStandardInput, kStandardOutput};
  if (door.caller.dropfile_kind == static_cast<int>(dropfile::DropFileKind::Door32Sys)) {
    if (const auto handle = dropfile::ParseCommHandle(door.caller.comm_handle)) return {*handle};
  }
  return {};
}

}  // namespace

bool StandardErrorIsTheCallersLine(const Door& door) {
  for (const int fd : CallerDescriptors(door)) {
    if (fd == kStandardError || platform::IsSameFile(kStandardError, fd)) return true;
  }
  return false;
}

void DivertErrorReport(Door& door) {
  std::string& report = door.state.error_report;
  if (report.empty() || !StandardErrorIsTheCallersLine(door)) return;
  platform::LogToSystemLog("varn10", report);
  report.clear();
}

bool StandardIoMayBeTheBbss(const std::string& command_tail) {
  if (ConfigurationNamesDoor32(command_tail)) return true;
  DoorState state;
  ReadCommandTail(state, command_tail);
  if (LocalRequested(state)) return false;
  // A door started with no path at all is a sysop trying it: the start-up's "ERROR!"
  // screen is for him.
  const std::string path = ConfigurationPath(command_tail);
  if (path.empty()) return false;
  const auto found = platform::ResolveExisting(path);
  if (!found || !platform::fs::is_regular_file(*found)) return true;
  try {
    platform::LineReader reader(*found);
    return !reader.Next().has_value();
  } catch (const common::BasicError&) {
    return true;
  }
}

}  // namespace door
