/*
 * Turns code page 437 bytes into UTF-8 for display, with control bytes written in caret form. Both
 * functions go byte by byte through AppendVisible, whose result counts columns, not UTF-8 bytes.
 */
#include "varnwatch/door_text.h"

#include <cstdint>

#include "common/cp437.h"
#include "common/text.h"

namespace varnwatch {

namespace {

// One byte as the sysop sees it, and the columns it takes.
size_t AppendVisible(std::string& out, uint8_t byte) {
  if (common::IsControlByte(static_cast<char>(byte))) {
    out += '^';
    // Byte 27 gives 91, so ESC shows as "^[".
    out += static_cast<char>(byte == 127 ? '?' : byte + 64);
    return 2;
  }
  if (byte < 127) {
    out += static_cast<char>(byte);
  } else {
    common::AppendUtf8(out, common::Cp437Glyph(byte));
  }
  return 1;
}

}  // namespace

std::string VisibleText(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) AppendVisible(out, static_cast<uint8_t>(c));
  return out;
}

std::string VisibleColumn(std::string_view cp437, size_t width) {
  std::string out;
  size_t columns = 0;
  for (const char c : cp437) {
    std::string one;
    const size_t taken = AppendVisible(one, static_cast<uint8_t>(c));
    // A caret pair is not split: at width 3, "ab" and ESC give "ab" and one space.
    if (columns + taken > width) break;
    out += one;
    columns += taken;
  }
  return out + std::string(width - columns, ' ');
}

}  // namespace varnwatch
