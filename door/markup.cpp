#include "door/markup.h"

#include <string_view>
#include <vector>

#include "door/display.h"

namespace door {

namespace {

constexpr std::string_view kMarkers = "@^|{}~`";

bool IsMarker(char ch) {
  return kMarkers.find(ch) != std::string_view::npos;
}

// The bright colour of each marker; "*" before it gives the dim one (8 less).
int MarkerColour(char marker) {
  switch (marker) {
    case '@':
      return 11;
    case '^':
      return 12;
    case '|':
      return 13;
    case '{':
      return 14;
    case '}':
      return 15;
    case '~':
      return 9;
    default:  // '`'
      return 10;
  }
}

// One piece of the coloured copy: a visible character of the text, or an inserted
// colour sequence (which never holds a marker or a modifier).
struct Piece {
  std::string bytes;
  bool visible;
};

bool IsVisible(const std::vector<Piece>& pieces, size_t index, char ch) {
  return pieces[index].visible && pieces[index].bytes[0] == ch;
}

}  // namespace

std::string ColourSequence(const Door& door, int fg, int bg, bool blink) {
  const AnsiColor colour = AnsiColorCodes(door, fg, bg);
  return blink ? BlinkSequence(colour, fg) : colour.Sequence();
}

RenderedText RenderText(const Door& door, const std::string& text, int fg, int bg, bool blink,
                        bool markup) {
  std::vector<Piece> pieces;
  pieces.reserve(text.size() + 1);
  pieces.push_back({ColourSequence(door, fg, bg, blink), false});
  for (const char ch : text) pieces.push_back({std::string(1, ch), true});

  if (markup) {
    // Left to right; after a pair the scan goes on inside the enclosed text, so pairs
    // nest. A marker without a later partner stays as ordinary text.
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i].visible || !IsMarker(pieces[i].bytes[0])) continue;
      const char marker = pieces[i].bytes[0];
      size_t close = i + 1;
      while (close < pieces.size() && !IsVisible(pieces, close, marker)) ++close;
      if (close == pieces.size()) continue;

      size_t modifiers = 0;
      bool dim = false;
      bool blinking = false;
      if (i >= 2 && ((IsVisible(pieces, i - 2, '%') && IsVisible(pieces, i - 1, '*')) ||
                     (IsVisible(pieces, i - 2, '*') && IsVisible(pieces, i - 1, '%')))) {
        modifiers = 2;
        dim = blinking = true;
      } else if (i >= 1 && IsVisible(pieces, i - 1, '*')) {
        modifiers = 1;
        dim = true;
      } else if (i >= 1 && IsVisible(pieces, i - 1, '%')) {
        modifiers = 1;
        blinking = true;
      }
      const int colour = MarkerColour(marker) - (dim ? 8 : 0);
      pieces[close] = {"\x1b[0m" + ColourSequence(door, fg, bg, blink), false};
      pieces[i] = {"\x1b[0m" + ColourSequence(door, colour, bg, blinking), false};
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - modifiers),
                   pieces.begin() + static_cast<std::ptrdiff_t>(i));
      i -= modifiers;
    }
  }

  RenderedText out;
  for (const Piece& piece : pieces) {
    out.coloured += piece.bytes;
    if (piece.visible) out.plain += piece.bytes;
  }
  return out;
}

void StripMarkup(std::string& plain, size_t start) {
  const auto is_modifier = [](char ch) { return ch == '*' || ch == '%'; };
  std::string out = plain.substr(0, std::min(start, plain.size()));
  for (size_t i = out.size(); i < plain.size(); ++i) {
    const char ch = plain[i];
    if (is_modifier(ch)) {
      if (i + 1 < plain.size() && IsMarker(plain[i + 1])) continue;
      if (i + 2 < plain.size() && is_modifier(plain[i + 1]) && plain[i + 1] != ch &&
          IsMarker(plain[i + 2])) {
        ++i;
        continue;
      }
    }
    out += ch;
  }
  plain = std::move(out);
}

}  // namespace door
