#pragma once
// The PC text screen: 80 x 25 cells of a code page 437 character and a PC attribute
// (bits 0-3 foreground, 4-6 background, 7 blink), kept by our own emulator of the DOS
// ANSI console driver. It is fed the same byte stream that goes to the caller and also
// takes direct cell writes (the BIOS), cursor reads and moves, and gives every cell back.
//
// The driver's repertoire: ESC[r;cH and ESC[r;cf, ESC[nA/B/C/D, ESC[s / ESC[u,
// ESC[2J (clears the text window and homes the cursor), ESC[K, ESC[...m (0 reset,
// 1 bright, 5 blink, 30-37, 40-47; others ignored), ESC[6n (reply through on_reply),
// CR, LF, BS, BEL (counted, not drawn), form feed (clears like 2J). A character
// written in column 80 moves the cursor to column 1 of the next row; a new line on the
// window's last row scrolls the window (rows outside it never move).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  void Write(std::string_view bytes);     // through the ANSI driver
  Cell At(int row, int col) const;        // 1-based; outside the screen: a blank
  void Put(int row, int col, Cell cell);  // direct write, cursor unchanged
  std::string RowText(int row) const;     // the 80 characters of a row

  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  void MoveCursor(int row, int col);  // clamped to the screen
  bool CursorVisible() const { return cursor_visible_; }
  void SetCursorVisible(bool on) {
    cursor_visible_ = on;
    touch();
  }

  // The text window (the rows that scroll and that 2J clears): 1..23 while the door
  // runs, 1..25 while the status area is drawn.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return top_; }
  int WindowBottom() const { return bottom_; }

  uint8_t Attribute() const { return attr_; }  // the driver's current colour
  void SetAttribute(uint8_t attr) { attr_ = attr; }
  void ClearAll(uint8_t attr = 0x07);  // every cell blank, cursor home

  int BellCount() const { return bells_; }

  // The .BIN screen format: 80 x 25 pairs of character and attribute, 4000 bytes.
  std::string DumpBin() const;

  // Changes since the last call (for drawing on a terminal): a counter bumped by
  // every change.
  uint64_t Generation() const { return generation_; }

  // Receives the driver's answer to ESC[6n ("ESC[row;colR").
  std::function<void(std::string_view)> on_reply;

 private:
  void touch() { ++generation_; }
  void PutChar(uint8_t ch);
  void LineFeed();
  void ScrollWindow();
  void ClearWindow();
  void HandleCsi(char final_byte);

  std::array<Cell, kRows * kCols> cells_{};
  int row_ = 1, col_ = 1;
  int saved_row_ = 1, saved_col_ = 1;
  int top_ = 1, bottom_ = kRows;
  uint8_t attr_ = 0x07;
  bool cursor_visible_ = true;
  int bells_ = 0;
  uint64_t generation_ = 0;
  // Escape-sequence parser state.
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string params_;
};

}  // namespace platform
