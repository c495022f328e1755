// The door's start-up: command tail, local mode, configuration file, drop file, status
// line and the caller line, in that order.
#include "door/startup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/date_time.h"
#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "door/host_words.h"
#include "door/input.h"
#include "door/local_door32.h"
#include "door/local_message.h"
#include "door/sysop.h"
#include "door/watch.h"
#include "dropfile/dispatch.h"
#include "dropfile/door32_sys.h"
#include "dropfile/line_reading.h"
#include "platform/line/inherited_line.h"
#include "platform/line/loopback_port.h"
#include "platform/os/system.h"

namespace door {

namespace {

constexpr int kFossilAnswer = 6484;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

void CheckOsVersion(Door& door) {
  if (platform::OsMajorVersion() >= 3) return;
  door.console.Beep();
  LocalClear(door);
  LocalNewLine(door);
  LocalText(door, 0, 0, 0x07, "This program requires the use of DOS 3.x and above!!");
  LocalNewLine(door);
  door.console.Beep();
  WaitSeconds(door, 3);
  DoorExit(door, "N");
}

void InitialiseState(Door& door) {
  const common::CivilTime now = door.clock.Now();
  door.caller.time_adjust = 0;
  door.state.door_start_minute = static_cast<int16_t>(common::MinuteOfDay(now));
  MarkActivity(door);
  door.state.cursor_row = 1;
  door.state.cursor_col = 1;
}

void FillLocalCaller(Door& door) {
  const common::CivilTime now = door.clock.Now();
  auto& c = door.caller;
  c.caller_name = "SysOp";
  c.first_name = "SysOp";
  c.minutes_allowed = 999;
  c.times_on = 1;
  door.state.bbs_name = "Local";
  c.com_port = 1;
  c.node_number = 1;
  c.local_mode = 1;
  c.local_display = -1;
  c.logon_time = common::HourMinuteText(now);
  c.logon_minute = static_cast<int16_t>(common::MinuteOfDay(now));
  c.last_call_date = common::DateDigits(now);
  c.baud_text = "LOCAL";
  c.locked_baud_text = "LOCAL";
  c.ansi_enabled = -1;
  c.color_enabled = -1;
}

[[noreturn]] void NoConfigurationFile(Door& door) {
  LocalClear(door);
  door.console.Beep();
  BigText(door, "ERROR!", "#", 8, 20, 207);
  LocalText(door, 20, 20, 0x07, "No Configuration file has been specified!");
  WaitSeconds(door, 3);
  throw ProgramEnd{0};
}

// Lines 1 to 4 of the configuration file; the file stays open after them.
void ReadConfiguration(Door& door, const std::string& path) {
  door.state.config_path = path;
  const auto found = platform::ResolveExisting(path);
  if (!found || !platform::fs::is_regular_file(*found)) {
    ErrorTrap(door, error_line::kStartup, common::error::kFileNotFound, path);
  }
  try {
    door.config.emplace(*found);
  } catch (const common::BasicError& e) {
    ErrorTrap(door, error_line::kStartup, e.number(), e.what());
  }
  std::string lines[4];
  for (auto& line : lines) {
    const auto next = door.config->Next();
    if (!next) {
      ErrorTrap(door, error_line::kStartup, common::error::kInputPastEnd,
                path + " (fewer than its 4 lines)");
    }
    line = *next;
  }
  door.caller.dropfile_path = DropFilePathFromConfig(lines[0]);
  door.state.dropfile_path_written = DropFilePathAsWritten(lines[0]);
  door.state.bbs_name = common::Trim(lines[1]);
  door.state.sysop_first_name = common::Trim(lines[2]);
  door.state.sysop_last_name = common::Trim(lines[3]);
  door.state.sysop_name = door.state.sysop_first_name + " " + door.state.sysop_last_name;
}

// DOOR32.SYS: the caller's connection is the descriptor on line 2, left open by the BBS.
// Checked before use: a handle that is no open connection is reported and trapped (52,
// "Bad File Number") instead of hanging a door that waits on nothing.
void UseInheritedLine(Door& door) {
  const auto& caller = door.caller;
  const auto handle = dropfile::ParseCommHandle(caller.comm_handle);
  const std::string problem =
      handle ? platform::InheritedLineProblem(*handle) : "not a descriptor number";
  if (!problem.empty()) {
    LocalClear(door);
    door.console.Beep();
    LocalText(door, 18, 1, 0x0C, "DOOR32.SYS names no connection the door can use:");
    LocalText(door, 19, 1, 0x0C,
              "handle \"" + common::WithoutControlBytes(caller.comm_handle) + "\" is " + problem);
    WaitSecondsOrKey(door, 3);
    ErrorTrap(door, error_line::kInheritedLine, common::error::kBadFileNumber,
              "DOOR32.SYS handle \"" + caller.comm_handle + "\": " + problem);
  }
  door.line = platform::MakeInheritedLine(*handle);
  // A host that passes the raw telnet stream on (comm type 2) unless the sysop says its
  // socket carries plain bytes, or telnet on the door's output only (TELNETOUT).
  if (caller.comm_type == dropfile::kCommTelnet &&
      !Contains(door.state.command_flags, "NOTELNET") && !TelnetOnOutputOnly(door.state))
    door.line->UseTelnet();
}

// PORT=<n>: the caller's connection is the BBS's TCP port on 127.0.0.1 (ENiGMA½'s socket
// doors, whose DOOR32.SYS says handle -1), taken as a DOOR32.SYS connection is, but with
// plain bytes: the BBS has done the telnet. A port that does not answer is trapped (52).
void UsePortLine(Door& door, const std::string& word) {
  const auto port = platform::ParsePortNumber(word);
  std::string problem = "not a port number";
  const int fd =
      port ? platform::ConnectLoopbackPort(*port, door.clock, platform::kPortConnectWaitMs, problem)
           : -1;
  if (fd < 0) {
    const std::string what = port ? "127.0.0.1 port " + std::to_string(*port) + ": " + problem
                                  : "PORT=" + common::WithoutControlBytes(word) + ": " + problem;
    LocalClear(door);
    door.console.Beep();
    LocalText(door, 18, 1, 0x0C, "The BBS's port gives the door no connection:");
    LocalText(door, 19, 1, 0x0C, what);
    WaitSecondsOrKey(door, 3);
    ErrorTrap(door, error_line::kPortLine, common::error::kBadFileNumber, what);
  }
  door.line = platform::MakeFdLine(fd, fd);  // the socket goes with the process
}

[[noreturn]] void EndProgram(Door& door) {
  if (door.config) door.config->Close();
  throw ProgramEnd{0};
}

void ReadCallerRecord(Door& door) {
  using Status = dropfile::ReadOutcome::Status;
  const dropfile::ConfigLineSource config_lines = [&door]() -> std::optional<std::string> {
    if (!door.config || !door.config->IsOpen()) return std::nullopt;
    return door.config->Next();
  };
  dropfile::ReadOutcome outcome;
  try {
    outcome =
        dropfile::ReadDropFile(door.caller, *door.dropfile_io, config_lines, door.clock.Now());
  } catch (const common::BasicError& e) {
    outcome = {Status::kErrorTrap, e.number(), error_line::kStartup, {}, e.what()};
  }
  // The file concerned (the drop file when the outcome names none), as the sysop wrote it.
  const std::string subject = DropFilePathForReport(
      door, outcome.subject.empty() ? door.caller.dropfile_path : outcome.subject);
  switch (outcome.status) {
    case Status::kOk:
      if (!outcome.cut_path.empty()) {
        // The door goes on with what it read; the sysop sees that the file was odd.
        LocalNewLine(door);
        LocalText(door, 0, 0, 0x0E, "Drop file read only in part: " + outcome.cut_path);
        LocalNewLine(door);
        LocalText(door, 0, 0, 0x07,
                  "(a line over " + std::to_string(dropfile::kMaxDropLineBytes) +
                      " bytes, or more than " + std::to_string(dropfile::kMaxDropFileBytes / 1024) +
                      " KB before its last line)");
        LocalNewLine(door);
        WaitSecondsOrKey(door, 2);
      }
      return;
    case Status::kConfigurationError:
      door.console.Beep();
      LocalNewLine(door);
      LocalText(door, 0, 0, 0x07,
                "Configuration error!  You must specify the path to one of the following:");
      LocalNewLine(door);
      LocalText(door, 0, 0, 0x07, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,");
      LocalNewLine(door);
      LocalText(door, 0, 0, 0x07,
                "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS, or TRIBBS.SYS.");
      LocalNewLine(door);
      WaitSeconds(door, 3);
      EndProgram(door);
    case Status::kMissingFile:
      LocalClear(door);
      door.console.Beep();
      LocalText(door, 19, 20, 0x0C, "Error reading System File!!");
      WaitSecondsOrKey(door, 3);
      ErrorTrap(door, outcome.line_code, common::error::kFileNotFound, subject);
    case Status::kErrorTrap:
      if (!outcome.message.empty()) {
        // A line the door cannot use: the sysop sees which before the trap.
        LocalClear(door);
        door.console.Beep();
        LocalText(door, 18, 1, 0x0C, "The drop file cannot be used:");
        LocalText(door, 19, 1, 0x0C, outcome.message);
        WaitSecondsOrKey(door, 3);
      }
      ErrorTrap(door, outcome.line_code, outcome.error_number, subject);
    case Status::kSilentEnd:
      EndProgram(door);
    case Status::kPcboardSysShort:
      door.console.Beep();
      LocalText(door, 0, 0, 0x07, "Error reading PCBOARD.SYS");
      LocalNewLine(door);
      WaitSecondsOrKey(door, 4);
      EndProgram(door);
  }
  EndProgram(door);
}

// UTF8 or CP437 after the configuration path says what the caller's terminal takes (a
// host that translates for its callers itself wants CP437); otherwise the ANSI detection
// finds it out.
void ReadForcedCharset(Door& door) {
  const std::string& flags = door.state.command_flags;
  if (Contains(flags, "CP437")) {
    door.caller.caller_charset = dropfile::CallerCharset::kCp437;
  } else if (Contains(flags, "UTF8")) {
    door.caller.caller_charset = dropfile::CallerCharset::kUtf8;
  } else {
    return;
  }
  door.state.charset_forced = true;
}

void Normalise(dropfile::CallerRecord& c) {
  if (c.first_name.empty()) {
    const size_t blank = c.caller_name.find(' ');
    if (blank != std::string::npos) c.first_name = c.caller_name.substr(0, blank);
  }
  c.local_mode = c.baud_text == "LOCAL" ? 1 : 0;
}

}  // namespace

std::string CommandFlags(std::string_view command_tail) {
  const std::string tail = common::ToUpper(common::TrimLeft(command_tail));
  const size_t blank = tail.find(' ');
  const std::string first = tail.substr(0, blank);
  if (first == "LOCAL") return tail;
  if (blank == std::string::npos) return "";
  return common::TrimLeft(std::string_view(tail).substr(blank));
}

bool LocalRequested(const DoorState& state) {
  return Contains(state.command_flags, "LOCAL");
}

std::optional<std::string> WordValue(const DoorState& state, std::string_view word) {
  const std::string& flags = state.command_flags;
  const size_t at = flags.find(word);
  if (at == std::string::npos) return std::nullopt;
  const size_t start = at + word.size();
  return flags.substr(start, flags.find(' ', start) - start);
}

std::optional<std::string> PortWord(const DoorState& state) {
  return WordValue(state, "PORT=");
}

std::string ConfigurationPath(const std::string& command_tail) {
  const std::string typed = common::TrimLeft(command_tail);
  const std::string first = common::Trim(typed.substr(0, typed.find(' ')));
  return common::ToUpper(first) == "LOCAL" ? std::string() : first;
}

bool ConfigurationNamesDoor32(const std::string& command_tail) {
  DoorState state;
  ReadCommandTail(state, command_tail);
  const std::string path = ConfigurationPath(command_tail);
  if (LocalRequested(state) || path.empty()) return false;
  const auto found = platform::ResolveExisting(path);
  if (!found || !platform::fs::is_regular_file(*found)) return false;
  try {
    platform::LineReader reader(*found);
    const auto line = reader.Next();
    return line && dropfile::DropFileKindForPath(DropFilePathFromConfig(*line)) ==
                       static_cast<int>(dropfile::DropFileKind::Door32Sys);
  } catch (const common::BasicError&) {
    return false;
  }
}

void ReadCommandTail(DoorState& state, const std::string& command_tail) {
  state.command_tail = common::ToUpper(common::TrimLeft(command_tail));
  state.command_flags = CommandFlags(command_tail);
  const std::string& tail = state.command_flags;
  if (Contains(tail, "/") || Contains(tail, "*")) {
    if (Contains(tail, "%IRQ%")) {
      state.irq_number = common::ToInteger(platform::GetEnv("IRQ"));
    } else {
      const size_t slash = tail.find('/');
      const size_t from = slash == std::string::npos ? 0 : slash + 1;
      state.irq_number = common::ToInteger(tail.substr(std::min(from, tail.size()), 2));
    }
  }
  if (Contains(tail, "FD")) state.fossil_mode = 1;
}

namespace {

// Line 1 with its environment tokens expanded, upper-cased for the reader choice or as
// written. The tokens are found in the upper-cased line in both cases (ASCII upper-casing
// keeps every position).
std::string ExpandDropFilePath(const std::string& line, bool upper) {
  std::string found_in = common::ToUpper(common::Trim(line));
  std::string path = upper ? found_in : common::Trim(line);
  for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"}) {
    const std::string token = std::string("%") + name + "%";
    const size_t at = found_in.find(token);
    if (at == std::string::npos) continue;
    const std::string value = platform::GetEnv(name);
    found_in.replace(at, token.size(), value);
    path.replace(at, token.size(), value);
  }
  return path;
}

}  // namespace

std::string DropFilePathFromConfig(const std::string& line) {
  return ExpandDropFilePath(line, true);
}

std::string DropFilePathAsWritten(const std::string& line) {
  return ExpandDropFilePath(line, false);
}

std::string DropFilePathForReport(const Door& door, const std::string& path) {
  const std::string& upper = door.caller.dropfile_path;
  const std::string& written = door.state.dropfile_path_written;
  if (written.size() != upper.size()) return path;
  const size_t slash = upper.find_last_of("/\\");
  const size_t directory = slash == std::string::npos ? 0 : slash + 1;
  if (path == upper) return written;
  if (path.compare(0, directory, upper, 0, directory) == 0)
    return written.substr(0, directory) + path.substr(directory);
  return path;
}

void OpenCallerLine(Door& door) {
  auto& state = door.state;
  const bool fossil = state.fossil_mode == 1;
  if (!door.line) door.line = door.make_line(fossil);
  bool usable = false;
  if (door.line) {
    if (fossil) {
      int status = state.fossil_status;
      door.line->Open(door.caller.com_port, status, true);
      state.fossil_status = static_cast<int16_t>(status);
      usable = status == kFossilAnswer;
    } else {
      int irq = state.irq_number;
      door.line->Open(door.caller.com_port, irq, false);
      usable = door.line->IsOpen();
    }
  }
  if (usable) return;
  // No driver, or a port that cannot be opened: the sysop sees why, the caller's record
  // is still written back.
  ClearScreen(door, 0);
  PrintAt(door, std::string_view("Fossil driver not initialized!"), 12, 0, 1, 0, 10, 1, 1, 1, 0, 0);
  WaitSeconds(door, 5);
  DoorExit(door, "Y");
}

void DoorStartup(Door& door, const std::string& command_tail) {
  CheckOsVersion(door);
  InitialiseState(door);
  ReadCommandTail(door.state, command_tail);

  if (LocalRequested(door.state)) {
    FillLocalCaller(door);
  } else {
    // The path is opened as it was typed: the upper-cased tail serves the flag tests only.
    const std::string path = ConfigurationPath(command_tail);
    if (path.empty()) NoConfigurationFile(door);
    ReadConfiguration(door, path);
    ReadCallerRecord(door);
  }
  TakeFdOverCommType(door);
  ApplyNodeWord(door);

  Normalise(door.caller);
  door.state.display_known = true;  // from here the record's local display decides
  RefuseLocalDoor32(door);          // a DOOR32.SYS that says local, for a door not run so
  ReadForcedCharset(door);
  DrawStatusLine(door);
  // With FD the caller is on standard input and output whatever the drop file is (a host
  // that writes DOOR32.SYS for a door it runs on a pseudo-terminal); with PORT= on the
  // BBS's port whatever the drop file and FD say. The caller's connection is taken (a
  // handle checked) before the door opens a descriptor of its own (the watch socket), so
  // that none of the door's can pass for the caller's.
  if (door.caller.local_mode == 0) {
    if (const auto port = PortWord(door.state)) {
      UsePortLine(door, *port);
    } else if (door.caller.dropfile_kind == static_cast<int>(dropfile::DropFileKind::Door32Sys) &&
               door.state.fossil_mode == 0) {
      UseInheritedLine(door);
    }
  }
  if (door.watch_socket) StartWatchSocket(door);
  if (door.caller.local_mode == 1) return;

  OpenCallerLine(door);
  if (TelnetOnOutputOnly(door.state)) door.line->EscapeTelnetOutput();
  door.line->UseUtf8(door.caller.caller_charset == dropfile::CallerCharset::kUtf8);
  door.line->RegisterCarrierHandler([&door] { CarrierLost(door); });
  door.line->EnableCarrierNotification(true);
  // A caller who stops reading ends the session as an idle one does; once the door is
  // leaving, what cannot be sent is simply dropped.
  SetOutputDeadline(door);
  door.line->RegisterStallHandler([&door] {
    if (!door.state.exiting) InactivityTimeout(door);
  });
}

}  // namespace door
