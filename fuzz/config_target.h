#pragma once
// The configuration of a run: the command tail's flags (door::ReadCommandTail), the
// configuration file read through platform::LineReader as the start-up reads it (four
// framework lines, the drop-file path with its environment tokens through
// door::DropFilePathFromConfig and the reader it picks, GTUSER.BBS's port and node),
// then the game's three fields (game::ReadGameSettings), both from the still-open file
// and, for a local run, from the file named first on the command tail.
//
// Input: a flag byte (1 the local path: the tail names the file), then, cut apart by
// "\n--8<--\n": the command tail, the configuration file, and the values of PCBDRIVE,
// PCBDIR, PCBNODE and WCNODEID, one a line.
//
// Checked: nothing crashes; the path is the trimmed, upper-cased line with the tokens
// replaced; a bad game field ends the run through the error trap, never otherwise; the
// settings that are read are a positive limit text's number and a bulletin path.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/basic_number.h"
#include "common/text.h"
#include "door/door.h"
#include "door/startup.h"
#include "dropfile/dispatch.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/work_dir.h"
#include "game/flow.h"
#include "game/game_state.h"
#include "platform/files/files.h"
#include "support/test_door.h"

namespace varnok_fuzz::config_target {

using varnok_fuzz::Check;

constexpr const char* kConfigName = "VARN.CFG";
constexpr const char* kTokens[] = {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID"};

inline void SetEnvironment(const std::string& values) {
  const std::vector<std::string> lines = common::SplitLines(values);
  for (size_t i = 0; i < 4; ++i) {
    // A value holding a NUL is cut there, as the environment would cut it.
    const std::string value = i < lines.size() ? lines[i].c_str() : "";
    setenv(kTokens[i], value.c_str(), 1);
  }
}

// Lines 1 to 4 as the start-up reads them; false when the file ends before.
inline bool ReadFrameworkLines(door::Door& d) {
  d.config.emplace(platform::fs::path(kConfigName));
  std::string lines[4];
  for (auto& line : lines) {
    const auto next = d.config->Next();
    if (!next) return false;
    line = *next;
  }
  d.caller.dropfile_path = door::DropFilePathFromConfig(lines[0]);
  if (lines[0].find('%') == std::string::npos) {
    Check(d.caller.dropfile_path == common::ToUpper(common::Trim(lines[0])),
          "a path without tokens is not the trimmed, upper-cased line");
  }
  d.caller.dropfile_kind =
      static_cast<int16_t>(dropfile::DropFileKindForPath(d.caller.dropfile_path));
  d.state.bbs_name = common::Trim(lines[1]);
  if (d.caller.dropfile_kind == static_cast<int>(dropfile::DropFileKind::GtuserBbs)) {
    // Port and node of GTUSER.BBS follow.
    for (int i = 0; i < 2; ++i) {
      if (const auto line = d.config->Next()) (void)common::ToInteger(common::Trim(*line));
    }
  }
  return true;
}

inline void ReadSettings(door::Door& d, const std::string& tail) {
  game::GameDoor g(d);
  try {
    game::ReadGameSettings(g, tail);
  } catch (const door::ProgramEnd&) {
    Check(platform::FindDataFile("LINTEL.ERR").has_value(),
          "a bad game field ended the run without the error trap");
    return;
  }
  Check(!g.bulletin_path.empty(), "an empty bulletin path was accepted");
  Check(!std::isnan(g.max_games_per_day), "the daily limit is not a number");
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  std::vector<std::string> files = in.Files();
  files.resize(3);
  // The command tail is one line of words.
  std::string tail = files[0].substr(0, files[0].find_first_of("\r\n"));
  tail = tail.c_str();

  door::DoorState state;
  door::ReadCommandTail(state, tail);
  Check(state.command_tail == common::ToUpper(common::TrimLeft(tail)),
        "the stored command tail is not the upper-cased tail");
  // The flags are the tail's last words: never a piece of the configuration path.
  Check(state.command_tail.ends_with(state.command_flags), "the flags are not the end of the tail");

  varnok_fuzz::EmptyWorkDirectory();
  varnok_fuzz::WriteFile(kConfigName, files[1]);
  SetEnvironment(files[2]);

  testing_support::TestDoorOptions options;
  options.remote = false;
  testing_support::TestDoor t(options);
  if ((flags & 1) != 0) {
    // A local run with a configuration file: the game skips the framework's lines.
    ReadSettings(*t, std::string(kConfigName) + " " + tail);
    return;
  }
  if (!ReadFrameworkLines(*t)) return;
  ReadSettings(*t, tail);
}

}  // namespace varnok_fuzz::config_target
