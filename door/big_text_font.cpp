/*
 * Gives a row without pixels for every code and row.
 */
#include "door/big_text_font.h"

namespace door {

uint8_t BigTextGlyphRow(int code, int row) {
  (void)code;
  (void)row;
  return 0;
}

}  // namespace door
