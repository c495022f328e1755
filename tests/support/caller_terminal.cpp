/*
 * Runs the door's output through libvterm and reads the resulting screen back in PC terms. Feed()
 * turns the bytes into UTF-8 where needed and hands them to the emulator, whose answers come back
 * through a callback and collect until TakeReplies() empties them. The text methods are all built
 * on Cell(), which maps one emulator cell to a code page 437 byte and PC colours.
 */
#include "support/caller_terminal.h"

#include <vterm.h>

#include "common/cp437.h"

namespace testing_support {

namespace {

// `user` is the object the constructor registered, so it must stay at the same address while the
// emulator lives.
void OutputCallback(const char* bytes, size_t length, void* user) {
  static_cast<CallerTerminal*>(user)->OnOutput(bytes, length);
}

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to the PC's
// (black, blue, green, cyan, red, magenta, brown, white).
int ColourIndex(const VTermColor& colour, int fallback) {
  // ANSI red, 1, becomes 4 and bright red, 9, becomes 8 + 4 = 12; RGB colours and indexes from 16
  // up give the fallback.
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  const int idx = colour.indexed.idx;
  return idx < 8 ? kPcOfAnsi[idx] : idx < 16 ? 8 + kPcOfAnsi[idx - 8] : fallback;
}

}  // namespace

CallerTerminal::CallerTerminal(Charset charset) : vt_(vterm_new(kRows, kCols)), charset_(charset) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &OutputCallback, this);
  screen_ = vterm_obtain_screen(vt_);
  // The alternate screen, as a terminal window has it (curses programs draw there).
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() {
  // This frees the screen as well, which belongs to the emulator.
  vterm_free(vt_);
}

void CallerTerminal::Feed(std::string_view bytes) {
  std::string utf8;
  // NUL is padding on the line; a terminal shows nothing for it.
  for (char c : bytes)
    if (c != '\0') utf8 += c;
  if (charset_ == Charset::kCp437) utf8 = common::Cp437StreamToUtf8(utf8);
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string CallerTerminal::TakeReplies() {
  std::string out;
  out.swap(replies_);
  return out;
}

TerminalCell CallerTerminal::Cell(int row, int col) const {
  TerminalCell out;
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  // A position off the screen gives the default blank cell.
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return out;
  const uint32_t cp = cell.chars[0];
  if (cp == 0) {
    out.ch = ' ';
  } else {
    const auto byte = common::UnicodeToCp437(cp);
    out.ch = byte ? *byte : 0;
  }
  out.bold = cell.attrs.bold;
  out.blink = cell.attrs.blink;
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : ColourIndex(cell.fg, 7);
  // The test for fg < 8 keeps a colour that is already bright from being raised twice.
  if (out.bold && fg < 8) fg += 8;
  out.fg = fg;
  out.bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : ColourIndex(cell.bg, 0) & 7;
  return out;
}

std::string CallerTerminal::Row(int row) const {
  return Text(row, 1, kCols);
}

std::string CallerTerminal::Text(int row, int col, int length) const {
  std::string out;
  // One byte per cell keeps string offsets equal to columns; a length past column 80 is cut.
  for (int c = col; c < col + length && c <= kCols; ++c) out += static_cast<char>(Cell(row, c).ch);
  return out;
}

std::string CallerTerminal::Screen() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += Row(r);
    out += '\n';
  }
  return out;
}

bool CallerTerminal::Contains(std::string_view text) const {
  for (int r = 1; r <= kRows; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

int CallerTerminal::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int CallerTerminal::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace testing_support
