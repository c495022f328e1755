// Boxes and lines drawn through PrintAt, on both screens. Shadows and line crossings
// read back what the local screen currently shows.
#include "door/draw.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "door/display.h"

namespace door {

namespace {

// A count below zero gives an empty string instead of a huge size_t.
std::string Chars(int code, int count) {
  return std::string(static_cast<size_t>(std::max(count, 0)), static_cast<char>(code));
}
std::string Char(int code) {
  return Chars(code, 1);
}

// One style's character codes. title_left ends the top edge before a title and title_right starts
// it again after.
struct Frame {
  int top_left, top_right, bottom_left, bottom_right, vertical, horizontal, title_left, title_right;
};

// The title ends go with the horizontal character: styles 1 and 3 share 196 with 180 and 195,
// styles 2 and 4 share 205 with 181 and 198. Any other style gives a frame of blanks, which still
// paints its background colour.
Frame FrameOfStyle(int style) {
  switch (style) {
    case 1:
      return {218, 191, 192, 217, 179, 196, 180, 195};
    case 2:
      return {201, 187, 200, 188, 186, 205, 181, 198};
    case 3:
      return {214, 183, 211, 189, 186, 196, 180, 195};
    case 4:
      return {213, 184, 212, 190, 179, 205, 181, 198};
    default:
      return {32, 32, 32, 32, 32, 32, 32, 32};
  }
}

// Row and column 0, the defaults, go on from the cursor. BOXIT relies on this to chain the parts
// of a titled edge and to put the fill right after the left side.
void Print(Door& door, const std::string& text, int fg, int bg, int row = 0, int col = 0) {
  PrintAt(door, std::string_view(text), fg, bg, 0, 0, row, col, 0, 0, 0, 0);
}

// Re-prints the cells from (row, first) to (row, last) with the characters they show,
// on black, in the darker colour of the last cell read. Only the caller's area (rows
// 1..23) is shadowed: PrintAt cannot reach the status rows and would clamp into row 23.
void Shadow(Door& door, int row, int first, int last) {
  last = std::min(last, 80);
  // A box that ends in column 80 asks for columns 81 to 82; the cut above leaves first at 81 and
  // last at 80, so nothing is printed.
  if (row < 1 || row > 23 || first > last) return;
  const platform::Screen& screen = door.console.screen();
  std::string cells;
  int fg = 8;
  for (int col = first; col <= last; ++col) {
    const platform::Cell cell = screen.At(row, col);
    cells += static_cast<char>(cell.ch);
    const int cell_fg = cell.attr & 15;
    // Colours 9..15 drop to 1..7 and all others become 8: 14 gives 6, 7 gives 8. Each pass
    // overwrites fg, so one colour serves the whole run.
    fg = cell_fg >= 9 ? cell_fg - 8 : 8;
  }
  Print(door, cells, fg, 0, row, first);
}

struct LineChars {
  int line, first, last;
};

// The line character and its two ends for an end style and line kind.
LineChars LineCharsFor(bool horizontal, int end_style, int kind) {
  // Without end characters the line runs plain to both ends, and only here does a kind other than
  // 2 simply mean the 196/179 line.
  if (end_style == 0) {
    const int line = kind == 2 ? (horizontal ? 205 : 186) : (horizontal ? 196 : 179);
    return {line, line, line};
  }
  if (end_style == 1 && kind == 2)
    return horizontal ? LineChars{205, 198, 181} : LineChars{186, 210, 208};
  if (end_style == 2 && kind == 1)
    return horizontal ? LineChars{196, 199, 182} : LineChars{179, 209, 207};
  if (end_style == 2 && kind == 2)
    return horizontal ? LineChars{205, 204, 185} : LineChars{186, 203, 202};
  // End style 1 with kind 1 lands here, and so does every pair not listed above: end style 3 with
  // kind 2 still gets the 196/179 line.
  return horizontal ? LineChars{196, 195, 180} : LineChars{179, 194, 193};
}

// The junction where a new line character crosses what a cell shows, or the line
// character itself.
int Crossing(int line, int shown) {
  // Only the four plain line characters cross: 196 over a shown 179 gives 197. A corner, a
  // junction, text or a parallel line is simply replaced by the new character.
  switch (line) {
    case 196:
      return shown == 179 ? 197 : shown == 186 ? 215 : line;
    case 205:
      return shown == 179 ? 216 : shown == 186 ? 206 : line;
    case 179:
      return shown == 196 ? 197 : shown == 205 ? 216 : line;
    case 186:
      return shown == 196 ? 215 : shown == 205 ? 206 : line;
    default:
      return line;
  }
}

}  // namespace

// Draws from top to bottom, each row's shadow right after the row. The title is the caller's own
// variable and comes back empty when it does not fit, even if the box is then too small to be
// drawn.
void BOXIT(Door& door, int top, int left, int bottom, int right, int style, int frame_fg,
           int frame_bg, int fill_fg, int fill_bg, int fill_char, int shadow, std::string& title,
           int title_fg, int title_bg) {
  const int w = right - left - 1;
  // The title needs four more cells: a blank on each side and the two title ends.
  if (static_cast<int>(title.size()) > w - 4) title.clear();
  // A box needs an inside and two rows; anything smaller draws nothing on either side.
  if (w < 1 || bottom <= top) return;
  const Frame f = FrameOfStyle(style);

  if (title.empty()) {
    Print(door, Char(f.top_left) + Chars(f.horizontal, w) + Char(f.top_right), frame_fg, frame_bg,
          top, left);
  } else {
    const std::string padded = " " + title + " ";
    const int spare = w - static_cast<int>(padded.size());
    // The two title ends take one cell from each half of the spare room, and an odd cell goes to
    // the right. With w = 38 and an 11-character title, padded is 13, spare 25 and r 11: 11 + 1 +
    // 13 + 1 + 12 = 38.
    const int r = spare / 2 - 1;
    Print(door, Char(f.top_left) + Chars(f.horizontal, r) + Char(f.title_left), frame_fg, frame_bg,
          top, left);
    Print(door, padded, title_fg, title_bg);
    Print(door, Char(f.title_right) + Chars(f.horizontal, r + spare % 2) + Char(f.top_right),
          frame_fg, frame_bg);
  }

  // Black on black means no fill: the inside keeps what it shows. The right side is therefore
  // placed by its own column, not by the cursor.
  const bool fill = fill_fg != 0 || fill_bg != 0;
  for (int row = top + 1; row <= bottom - 1; ++row) {
    Print(door, Char(f.vertical), frame_fg, frame_bg, row, left);
    if (fill) Print(door, Chars(fill_char, w), fill_fg, fill_bg);
    Print(door, Char(f.vertical), frame_fg, frame_bg, row, right);
    if (shadow != 0) Shadow(door, row, right + 1, right + 2);
  }

  Print(door, Char(f.bottom_left) + Chars(f.horizontal, w) + Char(f.bottom_right), frame_fg,
        frame_bg, bottom, left);
  if (shadow != 0) {
    Shadow(door, bottom, right + 1, right + 2);
    // The shadow lies one row down and two columns right. A box from (5,10) to (10,30) shades
    // columns 31..32 of rows 6..10 and columns 12..32 of row 11.
    Shadow(door, bottom + 1, left + 2, right + 2);
  }
}

void BOXIT(Door& door, int top, int left, int bottom, int right, int style, int frame_fg,
           int frame_bg, int fill_fg, int fill_bg, int fill_char, int shadow) {
  std::string title;
  BOXIT(door, top, left, bottom, right, style, frame_fg, frame_bg, fill_fg, fill_bg, fill_char,
        shadow, title, 0, 0);
}

// Builds the whole line from what the screen shows before printing any of it, so crossings are
// judged on the old contents. The direction must be exactly one letter, H or V in either case;
// anything else prints the message instead.
void LINES(Door& door, int& row, int& col, int& length, std::string direction, int end_style,
           int line_kind, int /*unused1*/, int /*unused2*/, int fg, int bg) {
  // The minimum of 2 comes before the cuts below, which can make the line shorter again.
  length = std::max(length, 2);
  row = std::clamp(row, 1, 22);
  col = std::clamp(col, 1, 80);
  const int saved_row = door.state.cursor_row;
  const int saved_col = door.state.cursor_col;
  for (char& ch : direction) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const platform::Screen& screen = door.console.screen();

  if (direction == "H" || direction == "V") {
    const bool horizontal = direction == "H";
    // Column 70 with length 20 is cut to 10 and covers columns 70..79; column 80 leaves length 0.
    // Vertically, row 20 with length 10 is cut to 3, rows 20..22.
    if (horizontal && col + length > 80) length = 80 - col;
    if (!horizontal && row + length > 23) length = 23 - row;
    const LineChars chars = LineCharsFor(horizontal, end_style, line_kind);
    std::string line;
    for (int i = 0; i < length; ++i) {
      const platform::Cell cell = horizontal ? screen.At(row, col + i) : screen.At(row + i, col);
      line += static_cast<char>(Crossing(chars.line, cell.ch));
    }
    // End characters replace any crossing found in the first and last cell. The line is empty when
    // it starts in column 80, and front() and back() need at least one character.
    if (end_style != 0 && !line.empty()) {
      line.front() = static_cast<char>(chars.first);
      line.back() = static_cast<char>(chars.last);
    }
    if (horizontal) {
      Print(door, line, fg, bg, row, col);
    } else {
      for (int i = 0; i < length; ++i) {
        Print(door, std::string(1, line[static_cast<size_t>(i)]), fg, bg, row + i, col);
      }
    }
  } else {
    NewLines(door, 1);
    PrintAt(door, std::string_view("Invalid Direction! Must be H or V string variable."), 12, 0, 1,
            0, 0, 0, 1, 1, 0, 0);
  }
  // An empty print puts the cursor back where the caller had it, after the error message too.
  Print(door, "", 15, 0, saved_row, saved_col);
}

// Takes literals and other temporaries, which cannot bind to the int& version. The clamped values
// are lost with the local copies.
void LINES(Door& door, int&& row, int&& col, int&& length, std::string direction, int end_style,
           int line_kind, int unused1, int unused2, int fg, int bg) {
  int r = row, c = col, n = length;
  LINES(door, r, c, n, std::move(direction), end_style, line_kind, unused1, unused2, fg, bg);
}

}  // namespace door
