#pragma once
// The local console's emulator of the DOS ANSI driver: platform::Screen::Write with any
// bytes and sequences.
//
// Input: window top and bottom, cursor row and column, a split point, then the bytes.
//
// Checked: nothing crashes; the cursor stays on the screen; the answer to ESC[6n names a
// cell of the screen; the bytes written in two pieces draw what they draw in one; the
// rows outside the text window never move when the cursor starts inside it and the
// bytes hold no escape sequence (scrolling, form feed and wrapping stay in the window).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/console/screen.h"

namespace varnok_fuzz::screen_target {

using platform::Screen;
using varnok_fuzz::Check;

inline void CheckCursor(const Screen& s) {
  Check(s.CursorRow() >= 1 && s.CursorRow() <= Screen::kRows, "cursor row off the screen");
  Check(s.CursorCol() >= 1 && s.CursorCol() <= Screen::kCols, "cursor column off the screen");
}

inline void CheckReply(std::string_view reply) {
  int row = 0, col = 0;
  Check(std::sscanf(std::string(reply).c_str(), "\x1b[%d;%dR", &row, &col) == 2,
        "malformed cursor report");
  Check(row >= 1 && row <= Screen::kRows && col >= 1 && col <= Screen::kCols,
        "cursor report off the screen");
}

inline void Prepare(Screen& s, int top, int bottom, int row, int col) {
  s.on_reply = CheckReply;
  // Something on every row, so that a moved row shows.
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      s.Put(r, c, {static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r)});
    }
  }
  s.SetWindow(top, bottom);
  s.MoveCursor(row, col);
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const int top = 1 + in.Byte() % Screen::kRows;
  const int bottom = 1 + in.Byte() % Screen::kRows;
  const int row = 1 + in.Byte() % Screen::kRows;
  const int col = 1 + in.Byte() % Screen::kCols;
  const uint8_t split_byte = in.Byte();
  const std::string_view bytes = in.Rest();
  const size_t split = bytes.empty() ? 0 : split_byte % (bytes.size() + 1);

  Screen whole;
  Prepare(whole, top, bottom, row, col);
  const std::string before = whole.DumpBin();
  const bool inside =
      whole.CursorRow() >= whole.WindowTop() && whole.CursorRow() <= whole.WindowBottom();
  whole.Write(bytes);
  CheckCursor(whole);

  Screen pieces;
  Prepare(pieces, top, bottom, row, col);
  pieces.Write(bytes.substr(0, split));
  CheckCursor(pieces);
  pieces.Write(bytes.substr(split));
  CheckCursor(pieces);
  Check(pieces.DumpBin() == whole.DumpBin(), "two pieces draw otherwise than one");
  Check(pieces.CursorRow() == whole.CursorRow() && pieces.CursorCol() == whole.CursorCol(),
        "two pieces leave the cursor elsewhere");

  const std::string after = whole.DumpBin();
  Check(after.size() == 2u * Screen::kRows * Screen::kCols, "screen dump of the wrong size");
  if (inside && bytes.find('\x1b') == std::string_view::npos) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (r >= whole.WindowTop() && r <= whole.WindowBottom()) continue;
      const size_t at = static_cast<size_t>(r - 1) * Screen::kCols * 2;
      Check(after.compare(at, Screen::kCols * 2, before, at, Screen::kCols * 2) == 0,
            "a row outside the text window changed");
    }
  }
}

}  // namespace varnok_fuzz::screen_target
