// The UTF-8 caller's codec: every code page 437 byte out against the glyph table, and
// sequences in, split at every byte, valid, without a glyph, overlong and malformed.
#include "platform/line/utf8_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

using platform::Utf8InputDecoder;

// Bytes written as hex pairs ("e2 95 94").
std::string Hex(std::string_view pairs) {
  std::string out;
  // Each pair takes three places, two digits and a blank, and the last needs no blank after it:
  // "e2 95 94" is 8 long, so pairs are read at 0, 3 and 6.
  for (size_t at = 0; at + 1 < pairs.size(); at += 3) {
    out += static_cast<char>(std::stoi(std::string(pairs.substr(at, 2)), nullptr, 16));
  }
  return out;
}

std::string Out(std::string_view cp437) {
  std::string out;
  platform::Cp437ToUtf8Output(cp437, out);
  return out;
}

std::string In(const std::vector<std::string_view>& pieces) {
  // One decoder takes all the pieces, so a sequence begun in one piece can end in the next. Each
  // call starts with a new decoder, and nothing left open carries over to the next row.
  Utf8InputDecoder decoder;
  std::string out;
  for (const auto piece : pieces) decoder.Decode(piece, out);
  return out;
}

TEST(Utf8Output, EveryByteAgainstTheGlyphTable) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    std::string expected;
    // The table has glyphs for these bytes too, such as an arrow for ESC, but a terminal has to
    // get the control itself. Byte 201 takes the other branch and is expected as the three bytes
    // of ╔.
    if (b < 32 || b == 127) {
      expected = std::string(1, byte);  // controls pass as they are
    } else {
      common::AppendUtf8(expected, common::Cp437Glyph(static_cast<uint8_t>(b)));
    }
    EXPECT_EQ(Out(std::string_view(&byte, 1)), expected) << "byte " << b;
  }
}

TEST(Utf8Output, EscapeSequencesPassHoweverTheStreamIsCut) {
  const std::string stream = "\x1b[2J\x1b[1;33;44m\xc9\xcd\xbb\x1b[5;10H\xb0\r\n\a\b\x0c\x1b[6n";
  const std::string expected = "\x1b[2J\x1b[1;33;44m╔═╗\x1b[5;10H░\r\n\a\b\x0c\x1b[6n";
  EXPECT_EQ(Out(stream), expected);
  // Both ends count: a cut at 0 or at the full size makes one of the two calls an empty one. The
  // second call appends to the same string and is handed nothing from the first, so a cut inside
  // an escape sequence must not change how the rest is read.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    std::string out;
    platform::Cp437ToUtf8Output(std::string_view(stream).substr(0, cut), out);
    platform::Cp437ToUtf8Output(std::string_view(stream).substr(cut), out);
    EXPECT_EQ(out, expected) << "cut at " << cut;
  }
}

TEST(Utf8Input, EveryHighByteComesBackFromItsGlyph) {
  std::string all;
  for (int b = 128; b < 256; ++b) all += static_cast<char>(b);
  // This also shows that no two high bytes share a glyph, since one of them would then come back
  // as the other.
  EXPECT_EQ(In({Out(all)}), all);
}

struct Row {
  const char* name;
  std::string in;
  std::string out;
};

TEST(Utf8Input, SequencesSplitAtEveryByte) {
  // The broken and glyphless rows put a letter after the bad bytes, so they show both that these
  // yield nothing and that reading resumes at once. In the overlong row, c0 af carries the bits of
  // 2f, a slash, in two bytes.
  const Row rows[] = {
      {"ASCII and controls", "Ab1\r\x1b[24;80R\x7f", "Ab1\r\x1b[24;80R\x7f"},
      {"two bytes", Hex("c3 a9"), Hex("82")},                   // é
      {"three bytes", Hex("e2 95 94 e2 96 91"), Hex("c9 b0")},  // ╔░
      {"no-break space", Hex("c2 a0"), Hex("ff")},
      {"mixed", "x" + Hex("c3 a9") + "y" + Hex("e2 95 90") + "z",
       "x" + Hex("82") + "y" + Hex("cd") + "z"},
      {"no glyph: euro sign", Hex("e2 82 ac") + "a", "a"},
      {"no glyph: four bytes", Hex("f0 9f 98 80") + "a", "a"},
      {"no glyph: C1 control", Hex("c2 85") + "a", "a"},
      {"highest code point", Hex("f4 8f bf bf") + "a", "a"},
      // A glyph of the control range must not become a control key.
      {"glyph of ESC", Hex("e2 86 90") + "a", "a"},  // ←
      {"glyph of ^X", Hex("e2 86 91") + "a", "a"},   // ↑
      {"glyph of 1", Hex("e2 98 ba") + "a", "a"},    // ☺
      {"glyph of 127", Hex("e2 8c 82") + "a", "a"},  // ⌂
      // Overlong forms of / (which must never become ASCII), é and ╔.
      {"overlong two bytes", Hex("c0 af") + "a" + Hex("c1 bf") + "b", "ab"},
      {"overlong three bytes", Hex("e0 83 a9") + "a" + Hex("e0 80 af") + "b", "ab"},
      {"overlong four bytes", Hex("f0 80 83 a9") + "a" + Hex("f0 82 95 94") + "b", "ab"},
      {"surrogates", Hex("ed a0 80") + "a" + Hex("ed bf bf") + "b", "ab"},
      {"above U+10FFFF", Hex("f4 90 80 80") + "a" + Hex("f5 80 80 80") + "b", "ab"},
      {"F8 to FF", Hex("f8 88 80 80 80") + "a" + Hex("fe ff") + "b", "ab"},
      {"stray continuation bytes", Hex("80") + "a" + Hex("bf bf") + "b", "ab"},
      {"cut short by ASCII", Hex("c3") + "a" + Hex("e2 95") + "b", "ab"},
      {"cut short by a lead byte", Hex("e2 95 c3 a9"), Hex("82")},
      {"cut short by the same sequence", Hex("e2 95 e2 95 94"), Hex("c9")},
      {"cut short by a four-byte lead", Hex("f0 9f e2 95 94"), Hex("c9")},
      {"too many continuation bytes", Hex("c3 a9 a9") + "a", Hex("82") + "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string_view in = row.in;
    EXPECT_EQ(In({in}), row.out);
    // For the three bytes of ╔ this cuts before, after and at both places inside the sequence.
    for (size_t cut = 0; cut <= in.size(); ++cut) {
      EXPECT_EQ(In({in.substr(0, cut), in.substr(cut)}), row.out) << "cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
    EXPECT_EQ(In(bytes), row.out) << "byte by byte";
  }
}

TEST(Utf8Input, PendingWhileASequenceIsOpen) {
  Utf8InputDecoder decoder;
  std::string out;
  // The lead e2 announces three bytes, so the sequence stays open through 95 and closes at 94,
  // when c9 is written.
  decoder.Decode(Hex("e2"), out);
  EXPECT_TRUE(decoder.Pending());
  decoder.Decode(Hex("95"), out);
  EXPECT_TRUE(decoder.Pending());
  decoder.Decode(Hex("94"), out);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(out, Hex("c9"));
  decoder.Decode(Hex("c3"), out);
  // The z is no continuation byte, so the waiting c3 is dropped without output while the z itself
  // is kept.
  decoder.Decode("z", out);  // ASCII ends a broken sequence
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(out, Hex("c9") + "z");
}

}  // namespace
