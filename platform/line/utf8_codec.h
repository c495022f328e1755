#pragma once
// A caller on a UTF-8 terminal, at the line boundary only: the framework, the local
// screen and the files stay in code page 437. Pure, no I/O.
//
// Output: bytes 128..255 become the UTF-8 of their glyph; 32..126 are ASCII and stay;
// the control bytes 0..31 and 127 pass as they are, so BEL, BS, LF, FF, CR and ESC keep
// their meaning and every escape sequence (ESC [ parameters final byte, all ASCII)
// passes untouched however the stream is cut. The door's own stream to the caller uses
// no other byte below 32 (the arrows 24..27 appear only on the local status line), and a
// code page 437 terminal takes those as controls too, so none is drawn as a glyph.
//
// Input: each complete UTF-8 sequence becomes the code page 437 byte of its glyph, and is
// dropped when the code page has none; ASCII passes. A code point is never turned into a
// control byte: a glyph of the control range (the arrows, the smiling faces, the house
// of 127) is dropped too, so that a caller who types or pastes one does not send an
// ESC, a ^X or a DEL. Malformed input (overlong forms, surrogates, code points above
// U+10FFFF, bytes C0, C1 and F5..FF, stray continuation bytes, a sequence cut short by
// a new lead byte or by ASCII) is dropped; the byte that shows the fault is read afresh,
// so it is never lost with the broken sequence.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends the code page 437 stream `cp437` to `out` as UTF-8. Keeps no state: any cut of
// the stream gives the same bytes.
void Cp437ToUtf8Output(std::string_view cp437, std::string& out);

class Utf8InputDecoder {
 public:
  // Appends the code page 437 bytes of `bytes` to `out`; a sequence cut off at the end is
  // joined with the start of the next call.
  void Decode(std::string_view bytes, std::string& out);
  // True while a sequence is begun and not complete.
  bool Pending() const { return needed_ != 0; }

 private:
  void Start(uint8_t byte, std::string& out);

  char32_t code_point_ = 0;
  uint8_t needed_ = 0;  // continuation bytes still to come
  // The range the next continuation byte must fall in: narrower after E0, ED, F0 and F4,
  // which keeps out overlong forms, surrogates and code points above U+10FFFF.
  uint8_t low_ = 0x80;
  uint8_t high_ = 0xBF;
};

}  // namespace platform
