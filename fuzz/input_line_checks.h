#pragma once
// What every fuzz target around door::InputLine checks after a call returned: the entry
// is within its maximum length and holds no control character or high byte (the sysop's
// ESC alone excepted, when the target lets the sysop type), and the door's cursor stays
// on the caller's screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/door.h"
#include "fuzz/fuzz_input.h"

namespace varnok_fuzz {

inline void CheckReturnedEntry(const door::Door& door, int max_length, bool sysop_esc) {
  const std::string& text = door.state.input_text;
  Check(max_length <= 0 || text == "-1" || text.size() <= static_cast<size_t>(max_length),
        "InputLine returned more than its maximum length");
  if (!(sysop_esc && text == "\x1b")) {
    for (const char ch : text) {
      Check(static_cast<uint8_t>(ch) > 31 && static_cast<uint8_t>(ch) <= 127,
            "InputLine returned a control character or a high byte");
    }
  }
  Check(door.state.cursor_row >= 1 && door.state.cursor_row <= 23 && door.state.cursor_col >= 1 &&
            door.state.cursor_col <= 81,
        "the door's cursor left the caller's screen");
}

}  // namespace varnok_fuzz
