#pragma once
// Text the door shows that it did not write itself: the colour-code markup of any text
// (door::RenderText, as PrintAt renders names and lines from files), and the sysop's text
// and ANSI files through door::DisplayTextFile (the instructions VARN.ANS), followed by
// the door's next prints.
//
// Input: a flag byte (1 display mode 1, else 2; 2 pause at the end; 4 an ANSI caller;
// 8 local display off; 16 blink), a colour byte (foreground low nibble, background
// bits 4-6), then the text, which is also the file.
//
// Checked: nothing crashes or hangs; the plain copy of a rendered text is exactly what
// its coloured copy shows on an ANSI screen; after the display the door's cursor is on
// the caller's screen again once it prints.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/display.h"
#include "door/door.h"
#include "door/markup.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/work_dir.h"
#include "platform/console/screen.h"
#include "support/test_door.h"

namespace varnok_fuzz::display_target {

using varnok_fuzz::Check;

// Text without control characters that fits on one row.
inline bool OneRowOfText(std::string_view text) {
  if (text.size() > 79) return false;
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

inline void CheckRendering(const door::Door& d, const std::string& text, int fg, int bg,
                           bool blink) {
  for (const bool markup : {false, true}) {
    const door::RenderedText r = door::RenderText(d, text, fg, bg, blink, markup);
    Check(r.plain.size() <= text.size(), "the plain copy is longer than the text");
    if (!OneRowOfText(text)) continue;
    platform::Screen screen;
    screen.Write(r.coloured);
    Check(screen.RowText(1).substr(0, r.plain.size()) == r.plain,
          "the coloured copy shows other text than the plain copy");
    Check(screen.CursorRow() == 1 && screen.CursorCol() == static_cast<int>(r.plain.size()) + 1,
          "the coloured copy moves the cursor otherwise than the plain copy");
  }
}

inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const uint8_t colour = in.Byte();
  const std::string text(in.Rest());
  const int fg = colour & 0x0f;
  const int bg = (colour >> 4) & 0x07;

  EmptyWorkDirectory();
  WriteFile("VARN.ANS", text);
  testing_support::TestDoorOptions options;
  options.remote = false;
  options.ansi = (flags & 4) != 0;
  options.local_display = (flags & 8) == 0;
  testing_support::TestDoor t(options);
  t->state.door_start_minute = 15 * 60;
  t->caller.logon_minute = 15 * 60;
  t->caller.minutes_left = 60;
  // Enough ENTER keys for the pages of any input.
  for (int i = 0; i < 250; ++i) t->console.PushKey("\r");

  CheckRendering(*t, text.substr(0, text.find_first_of("\r\n")), fg, bg, (flags & 16) != 0);
  try {
    door::DisplayTextFile(*t, "varn.ans", (flags & 2) != 0 ? 1 : 0, (flags & 1) != 0 ? 1 : 2);
    door::PrintAt(*t, std::string_view("Would you like to play? "), 14, 0, 0, 0, 0, 0, 1, 0, 0, 1);
    door::NewLines(*t, 2);
    door::PrintAt(*t, std::string_view("Next"), 14, 0, 0, 0, 0, 0, 0, 0, 0, 1);
  } catch (const door::ProgramEnd&) {
    return;  // the idle limit, when the keys ran out
  }
  Check(t->state.cursor_row >= 1 && t->state.cursor_row <= 23,
        "the door's cursor row left the caller's screen");
  Check(t->state.cursor_col >= 1 && t->state.cursor_col <= 81,
        "the door's cursor column left the caller's screen");
}

}  // namespace varnok_fuzz::display_target
