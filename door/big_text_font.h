#pragma once
// Our own 8x8 glyphs for character codes 0..127, drawn for the large-letter banners.
#include <cstdint>

namespace door {

// Row `row` (0 top .. 7 bottom) of the glyph of `code` as 8 bits, the leftmost pixel in
// bit 7. Codes outside 0..127 and rows outside 0..7 give 0.
uint8_t BigTextGlyphRow(int code, int row);

}  // namespace door
