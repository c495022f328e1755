/*
 * Stops a start-up whose DOOR32.SYS describes a local session that the command line did not ask
 * for, explaining the remedy briefly on the local screen and in full through the error trap's
 * report.
 */
#include "door/local_door32.h"

#include <string>

#include "common/basic_error.h"
#include "common/text.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "door/local_message.h"
#include "door/startup.h"
#include "dropfile/dispatch.h"
#include "dropfile/door32_sys.h"

namespace door {

void RefuseLocalDoor32(Door& door) {
  const auto& caller = door.caller;
  if (caller.dropfile_kind != static_cast<int>(dropfile::DropFileKind::Door32Sys) ||
      caller.comm_type != dropfile::kCommLocal)
    return;
  // The sysop's own word for how the caller comes wins over the drop file's.
  if (LocalRequested(door.state) || door.state.fossil_mode == 1 || PortWord(door.state)) return;

  // The handle is cut before it is cleaned, and the dots depend on the original length: 25
  // characters show as 20 and "...", exactly 20 show whole.
  std::string handle = common::WithoutControlBytes(caller.comm_handle.substr(0, 20));
  if (caller.comm_handle.size() > 20) handle += "...";
  const std::string says = "DOOR32.SYS " + DropFilePathForReport(door, caller.dropfile_path) +
                           " says comm type 0, a local session with no caller's connection "
                           "(handle \"" +
                           handle + "\"), and the command line has no LOCAL";
  const std::string set =
      "for a caller on standard input and output add FD after the configuration path, or have "
      "the BBS hand the door its socket (Synchronet: I/O method Socket)";
  LocalClear(door);
  door.console.Beep();
  LocalText(door, 17, 1, 0x0C, "DOOR32.SYS names no caller's connection (comm type 0, local):");
  LocalText(door, 19, 1, 0x0C, "add FD to the command line for standard I/O, or give the door");
  LocalText(door, 20, 1, 0x0C, "the BBS's socket; LOCAL runs it locally on purpose.");
  WaitSecondsOrKey(door, 3);
  // The long text travels as the trap's subject and so ends up in state.error_report; ErrorTrap
  // does not return, so the start-up goes no further.
  ErrorTrap(door, error_line::kInheritedLine, common::error::kBadFileNumber, says + ": " + set);
}

}  // namespace door
