#pragma once
// The caller's own terminal for tests: an independent 80x25 ANSI terminal (libvterm)
// fed with what the door sends. A code page 437 terminal (the default) takes every byte
// as one character, turned into UTF-8 on the way in; a UTF-8 terminal takes the bytes as
// UTF-8. Rows come back as code page 437 text either way. The terminal answers the cursor-position
// request (ESC[6n) like a real one; the answers wait in Replies() for the test to send.
#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testing_support {

struct TerminalCell {
  uint8_t ch = ' ';  // code page 437 (0 for a glyph outside it)
  int fg = 7;        // 0..15: bold lifts 0..7 to 8..15, as a PC shows it
  int bg = 0;        // 0..7
  bool bold = false;
  bool blink = false;
};

class CallerTerminal {
 public:
  enum class Charset { kCp437, kUtf8 };

  explicit CallerTerminal(Charset charset = Charset::kCp437);
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  void Feed(std::string_view bytes);
  void SetCharset(Charset charset) { charset_ = charset; }
  // What the terminal sent back (cursor-position reports); cleared by the call.
  std::string TakeReplies();

  TerminalCell Cell(int row, int col) const;  // 1-based
  std::string Row(int row) const;             // 80 characters, code page 437
  std::string Text(int row, int col, int length) const;
  std::string Screen() const;                  // all rows, joined by '\n'
  bool Contains(std::string_view text) const;  // anywhere on one row
  int CursorRow() const;
  int CursorCol() const;

  void OnOutput(const char* bytes, size_t length) { replies_.append(bytes, length); }

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string replies_;
  Charset charset_;
};

}  // namespace testing_support
