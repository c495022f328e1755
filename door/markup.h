#pragma once
// The colour-code markup: a text rendered as its coloured copy (ANSI colour sequences
// around the marked parts) and its plain copy (what is actually visible).
#include <string>

#include "door/door.h"

namespace door {

struct RenderedText {
  std::string coloured;  // the leading colour sequence, the text, the markup colours
  std::string plain;     // the visible characters only
};

// Renders `text` in fg on bg (blinking when `blink`); with `markup`, the marker pairs
// are turned into colour changes and dropped from the plain copy together with their
// modifiers. The plain copy is always exactly the text the coloured copy shows.
RenderedText RenderText(const Door& door, const std::string& text, int fg, int bg, bool blink,
                        bool markup);

// The colour sequence for fg on bg, with the blink rule when `blink`.
std::string ColourSequence(const Door& door, int fg, int bg, bool blink);

}  // namespace door
