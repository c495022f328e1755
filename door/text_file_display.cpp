// DisplayTextFile: a text file shown page by page, or an ANSI screen sent whole.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/exit.h"
#include "door/input.h"
#include "platform/files/files.h"

namespace door {

namespace {

constexpr int kLinesPerPage = 21;

// A line with a bare cursor move or the cursor save marks an ANSI screen.
bool IsAnsiScreenLine(std::string line) {
  for (char& ch : line) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const std::string_view move : {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[S"}) {
    if (line.find(move) != std::string::npos) return true;
  }
  return false;
}

bool IsRegularFile(const platform::fs::path& path) {
  std::error_code error;
  return platform::fs::is_regular_file(path, error);
}

bool IsExitAnswer(const std::string& answer) {
  return answer == "E" || answer == "e";
}

void ShowAnsiScreen(Door& door, const std::vector<std::string>& lines) {
  // The file's own line breaks are kept: without them an ANSI screen drawn line by
  // line would run its lines together.
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  door.console.screen().Write(joined);
  if (door.caller.local_mode == 0 && door.line) door.line->SendText(joined + '\0');
  door.state.cursor_row = static_cast<int>(lines.size());
}

void ShowPlainLines(Door& door, const std::vector<std::string>& lines, int display_mode) {
  int counter = 1;
  for (const std::string& line : lines) {
    if (display_mode == 2) {
      PrintAt(door, std::string_view(line), 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);  // both sides
    } else {
      platform::Screen& screen = door.console.screen();
      screen.SetAttribute(0x0F);
      screen.Write(line + "\r\n");
      if (door.caller.local_mode == 0 && door.line) {
        door.line->SendText(line + std::string("\0\r\n", 3));
      }
    }
    ++door.state.cursor_row;
    door.state.cursor_col = 1;
    if (++counter == kLinesPerPage + 1) {
      PressEnterOrExit(door);
      if (IsExitAnswer(door.state.input_text)) return;
      counter = 1;
      ClearScreen(door, 0);
    }
  }
}

}  // namespace

void DisplayTextFile(Door& door, std::string path, int pause_at_end, int display_mode) {
  path = common::Trim(path);
  const auto found = path.empty() ? std::nullopt : platform::ResolveExisting(path);
  if (!found || !IsRegularFile(*found)) {
    NewLines(door, 1);
    PrintAt(door, std::string_view("File not found!"), 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    WaitSeconds(door, 2);
    return;
  }
  if (display_mode == 1) {
    ClearScreen(door, 0);
  } else {
    PrintAt(door, std::string_view(""), 15, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  }

  std::string bytes;
  try {
    bytes = platform::ReadWholeFile(*found);
  } catch (const common::BasicError& e) {
    ErrorTrap(door, error_line::kDisplay, e.number(), e.what());  // there, but unreadable
  }
  const std::vector<std::string> lines = common::SplitLines(bytes);
  if (std::any_of(lines.begin(), lines.end(), IsAnsiScreenLine)) {
    ShowAnsiScreen(door, lines);
  } else {
    ShowPlainLines(door, lines, display_mode);
  }
  if (pause_at_end == 1) PressEnter(door);
}

}  // namespace door
