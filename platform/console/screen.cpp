/*
 * Turns a byte stream into a grid of character cells. Write runs a three-state parser: plain bytes
 * go to PutChar, and a finished control sequence goes to HandleCsi, which reads the bytes gathered
 * in params_. Both act on the same cursor, colour and window. The parser state outlives a call, so
 * a sequence may be split over several writes. Rows and columns count from 1 but cells_ from 0,
 * row after row: row 2, column 1 is cell 80.
 */
#include "platform/console/screen.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// ANSI colour order (black red green yellow blue magenta cyan white) to PC colour bits.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kEsc = 0x1b;

// The numeric parameters of a control sequence; an empty field is -1 (the default).
std::vector<int> ParseParams(const std::string& text) {
  std::vector<int> out;
  int value = -1;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // The cap keeps the next multiplication, and a cursor row or column plus the value, far
      // inside int.
      if (value > 9999) value = 9999;
    } else if (c == ';') {
      out.push_back(value);
      value = -1;
    }
  }
  // The last field has no semicolon after it, so empty text still gives one entry, {-1}, and "5;"
  // gives {5, -1}.
  out.push_back(value);
  return out;
}

int Param(const std::vector<int>& params, size_t index, int fallback) {
  // Zero counts as missing too, so ESC[0A moves up one row.
  if (index >= params.size() || params[index] <= 0) return fallback;
  return params[index];
}

}  // namespace

Screen::Screen() {
  ClearAll();
}

void Screen::Write(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto c = static_cast<uint8_t>(byte);
    switch (state_) {
      case State::kText:
        if (c == kEsc) {
          state_ = State::kEscape;
        } else {
          PutChar(c);
        }
        break;
      case State::kEscape:
        if (c == '[') {
          state_ = State::kCsi;
          params_.clear();
        } else {
          // Not a sequence the driver knows: the ESC is dropped, the byte shown.
          state_ = State::kText;
          if (c == kEsc) {
            state_ = State::kEscape;
          } else {
            PutChar(c);
          }
        }
        break;
      case State::kCsi:
        if (c == kEsc) {
          state_ = State::kEscape;  // a broken sequence: the new one starts here
        } else if (c >= 0x40 && c <= 0x7e) {
          state_ = State::kText;
          HandleCsi(static_cast<char>(c));
        } else if (params_.size() < 64) {
          // Bytes past 64 are dropped, which bounds the buffer; the sequence still runs at its
          // final byte.
          params_.push_back(static_cast<char>(c));
        }
        break;
    }
  }
}

Cell Screen::At(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{};
  return cells_[static_cast<size_t>((row - 1) * kCols + (col - 1))];
}

void Screen::Put(int row, int col, Cell cell) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[static_cast<size_t>((row - 1) * kCols + (col - 1))] = cell;
  touch();
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(kCols);
  for (int col = 1; col <= kCols; ++col) text.push_back(static_cast<char>(At(row, col).ch));
  return text;
}

void Screen::MoveCursor(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  touch();
}

void Screen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, 1, kRows);
  if (bottom < top) std::swap(top, bottom);
  top_ = top;
  bottom_ = bottom;
}

// The current colour, window, saved position and parser state stay as they are.
void Screen::ClearAll(uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  row_ = 1;
  col_ = 1;
  touch();
}

std::string Screen::DumpBin() const {
  std::string out;
  out.reserve(cells_.size() * 2);
  for (const Cell& cell : cells_) {
    out.push_back(static_cast<char>(cell.ch));
    out.push_back(static_cast<char>(cell.attr));
  }
  return out;
}

void Screen::PutChar(uint8_t ch) {
  switch (ch) {
    case '\r':
      col_ = 1;
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      if (col_ > 1) --col_;
      break;
    case 0x07:
      ++bells_;
      break;
    case 0x0c:
      ClearWindow();
      break;
    // From column 1 next is 9; from column 73 on it is capped at 80, so a tab never wraps.
    case '\t': {
      // The console device expands tabs to the next multiple of eight.
      const int next = std::min(((col_ - 1) / 8 + 1) * 8 + 1, kCols);
      while (col_ < next) PutChar(' ');
      break;
    }
    case 0:
      break;
    default:
      cells_[static_cast<size_t>((row_ - 1) * kCols + (col_ - 1))] = Cell{ch, attr_};
      if (col_ < kCols) {
        ++col_;
      } else {
        col_ = 1;
        LineFeed();
      }
      break;
  }
  touch();
}

void Screen::LineFeed() {
  // Only the window's last row scrolls; a cursor below the window moves down and stops at row 25.
  if (row_ == bottom_) {
    ScrollWindow();
  } else if (row_ < kRows) {
    ++row_;
  }
  touch();
}

void Screen::ScrollWindow() {
  // Rows count from 1, so row * kCols is where the following row starts. Going downwards, each row
  // is copied up before it is overwritten.
  for (int row = top_; row < bottom_; ++row) {
    std::copy_n(cells_.begin() + row * kCols, kCols, cells_.begin() + (row - 1) * kCols);
  }
  std::fill_n(cells_.begin() + (bottom_ - 1) * kCols, kCols, Cell{' ', attr_});
  touch();
}

void Screen::ClearWindow() {
  std::fill(cells_.begin() + (top_ - 1) * kCols, cells_.begin() + bottom_ * kCols,
            Cell{' ', attr_});
  row_ = top_;
  col_ = 1;
  touch();
}

void Screen::HandleCsi(char final_byte) {
  const std::vector<int> params = ParseParams(params_);
  switch (final_byte) {
    case 'H':
    case 'f':
      MoveCursor(Param(params, 0, 1), Param(params, 1, 1));
      break;
    case 'A':
      MoveCursor(row_ - Param(params, 0, 1), col_);
      break;
    case 'B':
      MoveCursor(row_ + Param(params, 0, 1), col_);
      break;
    case 'C':
      MoveCursor(row_, col_ + Param(params, 0, 1));
      break;
    case 'D':
      MoveCursor(row_, col_ - Param(params, 0, 1));
      break;
    case 's':
      saved_row_ = row_;
      saved_col_ = col_;
      break;
    case 'u':
      MoveCursor(saved_row_, saved_col_);
      break;
    case 'J':
      // A bare ESC[J arrives as -1 and clears nothing.
      if (params.size() == 1 && params[0] == 2) ClearWindow();
      break;
    case 'K':
      // Blanks from the cursor through column 80; the cursor stays.
      std::fill(cells_.begin() + (row_ - 1) * kCols + (col_ - 1), cells_.begin() + row_ * kCols,
                Cell{' ', attr_});
      break;
    case 'm':
      // Applied left to right: from 0x07, ESC[1;31m gives 0x0f, then 0x0c. ESC[m holds a single -1
      // and so resets.
      for (const int p : params) {
        if (p <= 0) {
          attr_ = 0x07;
        } else if (p == 1) {
          attr_ |= 0x08;
        } else if (p == 5) {
          attr_ |= 0x80;
        } else if (p >= 30 && p <= 37) {
          attr_ = static_cast<uint8_t>((attr_ & ~0x07) | kAnsiToPc[p - 30]);
        } else if (p >= 40 && p <= 47) {
          attr_ = static_cast<uint8_t>((attr_ & ~0x70) | (kAnsiToPc[p - 40] << 4));
        }
      }
      break;
    case 'n':
      if (params.size() == 1 && params[0] == 6 && on_reply) {
        // The text is a temporary, so a receiver must copy what it keeps; it runs inside Write.
        on_reply("\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "R");
      }
      break;
    default:
      break;
  }
  // Needed for K, which changes cells without a touch of its own.
  touch();
}

}  // namespace platform
