// Code page 437: each of the 256 glyphs against an independent table, the round trip back
// to bytes, and the terminal stream that keeps control bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "common/cp437.h"

namespace {

using common::Cp437Glyph;
using common::Cp437GlyphsToUtf8;
using common::Cp437StreamToUtf8;
using common::UnicodeToCp437;

// The PC's symbols for bytes 0..31 (0 shows as a blank), as the screen draws them.
constexpr const char* kControlGlyphs = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr const char* kGlyph127 = "⌂";

// Bytes 128..255 as the standard cp437 codec decodes them.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Both ends are included. The std::string carries its own length, so Bytes(0, 31) holds 32 bytes
// with the NUL first, where a plain C literal would end at once.
std::string Bytes(int from, int to) {
  std::string out;
  for (int b = from; b <= to; ++b) out += static_cast<char>(b);
  return out;
}

TEST(Cp437, ControlRangeShowsThePcSymbols) {
  EXPECT_EQ(Cp437GlyphsToUtf8(Bytes(0, 31)), kControlGlyphs);
  EXPECT_EQ(Cp437GlyphsToUtf8(Bytes(127, 127)), kGlyph127);
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(1), U'\u263A');
  EXPECT_EQ(Cp437Glyph(127), U'\u2302');
}

TEST(Cp437, AsciiIsItself) {
  for (int b = 32; b < 127; ++b) EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(b)), char32_t(b)) << b;
}

TEST(Cp437, HighHalfMatchesTheStandardTable) {
  // Index 0 of the table is byte 128: byte 219 reads kHighHalf[91], U+2588, the full block.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(b)), kHighHalf[b - 128]) << "byte " << b;
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  // Byte 0 is left out because it draws as the same blank as byte 32, and the loop requires that
  // blank to lead back to 32.
  for (int b = 1; b < 256; ++b) {
    const auto back = UnicodeToCp437(Cp437Glyph(static_cast<uint8_t>(b)));
    // ASSERT leaves the test here, since the next check would dereference an empty optional.
    ASSERT_TRUE(back.has_value()) << "byte " << b;
    EXPECT_EQ(*back, b) << "byte " << b;
  }
}

TEST(Cp437, UnicodeOutsideTheCodePage) {
  EXPECT_EQ(UnicodeToCp437(U'A'), uint8_t{'A'});
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), std::nullopt);
}

TEST(Cp437, StreamKeepsControlsAndConvertsTheHighHalf) {
  // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
  // the A would become part of it.
  const std::string stream =
      "\x1b[2J\r\n\a\b\x0c\x7f"
      "A\xc9\xcd\xbb\xb0";
  // DEL passes through as a control here, though Cp437GlyphsToUtf8 turns the same byte into the
  // house glyph. Only the last four bytes change, 0xC9 becoming ╔.
  EXPECT_EQ(Cp437StreamToUtf8(stream),
            "\x1b[2J\r\n\a\b\x0c\x7f"
            "A╔═╗░");
  // Without the explicit length both strings would be empty and a lost NUL would go unnoticed.
  EXPECT_EQ(Cp437StreamToUtf8(std::string("\0", 1)), std::string("\0", 1));
  // Screen cells, unlike the stream, show every byte as its glyph.
  EXPECT_EQ(Cp437GlyphsToUtf8("\x01\x0d"), "☺♪");
}

TEST(AppendUtf8, EveryEncodingLength) {
  struct Case {
    char32_t cp;
    const char* utf8;
  };
  // One code point for each length from one to four bytes. 0xE9 splits into 3 and 0x29, giving
  // 0xC0|3 = C3 and 0x80|0x29 = A9.
  const Case cases[] = {
      {U'A', "A"}, {0xE9, "\xc3\xa9"}, {0x2591, "\xe2\x96\x91"}, {0x1F600, "\xf0\x9f\x98\x80"}};
  for (const auto& c : cases) {
    std::string out;
    common::AppendUtf8(out, c.cp);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

}  // namespace
