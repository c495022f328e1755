// The telnet decoder as a table of byte streams and the data they carry, each stream fed
// whole, cut in two at every byte and byte by byte; the window size, the state a line
// asks about before it closes, and the output escape.
#include "platform/line/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::TelnetDecoder;
using platform::TelnetWindowSize;

// Builds a string from byte values, so that NUL and values above 127 can stand in the streams
// without string literal escapes.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// Commands of the stream.
const std::string kIac = B({255});
// IAC SB opens the subnegotiation, 31 is the window size option, then width and height follow as
// two bytes each, high byte first, and IAC SE closes it.
const std::string kNaws80x24 = B({255, 250, 31, 0, 80, 0, 24, 255, 240});

// One decoder takes all the pieces in order, so what it remembers at the end of one piece decides
// how the next one starts. Decode appends to out.
std::string DecodeInPieces(const std::vector<std::string_view>& pieces) {
  TelnetDecoder decoder;
  std::string out;
  for (const auto piece : pieces) decoder.Decode(piece, out);
  return out;
}

// The stream in and the data expected from it, the same however the stream is cut.
struct Row {
  const char* name;
  std::string in;
  std::string out;
};

// CR NUL and CR LF both come out as a single CR, and a command between the two bytes does not
// break the pair. Strings that contain a NUL are built with a length, since a plain literal would
// end there.
std::vector<Row> Rows() {
  // The option byte counts towards the bound. In the row without SE, 24 and bound - 1 letters
  // reach it, the subnegotiation is given up, and of the bound + 88 letters the remaining 89 come
  // out as data. The row just within the bound stops one byte short.
  const size_t bound = TelnetDecoder::kMaxSubnegotiation;
  return {
      {"plain text", "hello\x7f", "hello\x7f"},
      {"WILL WONT DO DONT",
       "a" + B({255, 251, 1}) + "b" + B({255, 252, 3}) + "c" + B({255, 253, 24}) + "d" +
           B({255, 254, 31}) + "e",
       "abcde"},
      {"negotiation of option 255", B({255, 253, 255}) + "x", "x"},
      {"negotiation of option CR", B({255, 251, 13, 10}), "\n"},
      {"NAWS", "a" + kNaws80x24 + "b", "ab"},
      {"TTYPE IS", B({255, 250, 24, 0}) + "XTERM" + B({255, 240}) + "k", "k"},
      {"IAC IAC inside a subnegotiation", B({255, 250, 31, 0, 255, 255, 0, 24, 255, 240}) + "z",
       "z"},
      {"SE alone inside a subnegotiation", B({255, 250, 24, 0, 240, 65, 255, 240}) + "z", "z"},
      {"empty subnegotiation", B({255, 250, 255, 240}) + "z", "z"},
      {"IAC IAC is 255", "a" + B({255, 255}) + "b" + B({255, 255, 255, 255}),
       "a" + B({255}) + "b" + B({255, 255})},
      {"CR NUL", std::string("a\r\0b", 4), "a\rb"},
      {"CR LF", "a\r\nb", "a\rb"},
      {"CR then another byte", "a\rb\r\r\n", "a\rb\r\r"},
      {"CR LF LF", "\r\n\n", "\r\n"},
      {"bare LF and NUL", std::string("a\nb\0", 4), std::string("a\nb\0", 4)},
      {"command between CR and NUL", std::string("\r\xff\xf1\0x", 5), "\rx"},
      {"negotiation between CR and LF", "\r" + B({255, 251, 1}) + "\nx", "\rx"},
      {"CR IAC IAC", "\r" + B({255, 255}), "\r\xff"},
      {"other commands",
       B({255, 241, 255, 242, 255, 243, 255, 244, 255, 245, 255, 246,
          255, 247, 255, 248, 255, 249, 255, 240, 255, 0,   255, 'q'}) +
           "ok",
       "ok"},
      {"subnegotiation ended by a command", B({255, 250, 24, 'x', 'y', 255, 251, 1}) + "ok", "ok"},
      {"subnegotiation ended by another", B({255, 250, 24, 'x'}) + kNaws80x24 + "ok", "ok"},
      {"subnegotiation just within the bound",
       B({255, 250, 24}) + std::string(bound - 2, 'k') + B({255, 240}) + "ok", "ok"},
      {"subnegotiation without SE",
       B({255, 250, 24}) + std::string(bound + 88, 'k') + B({255, 240}) + "ok",
       std::string(89, 'k') + "ok"},
      {"cursor report with commands around and inside",
       B({255, 251, 31}) + "\x1b[24" + B({255, 241}) + ";8" + kNaws80x24 + "0R" + B({255, 249}),
       "\x1b[24;80R"},
      {"cut inside a command", "ab" + B({255, 250, 31, 0}), "ab"},
      {"cut after IAC", "ab" + kIac, "ab"},
  };
}

TEST(TelnetDecoder, DataOfEveryStreamHoweverItIsCut) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    const std::string_view in = row.in;
    EXPECT_EQ(DecodeInPieces({in}), row.out);
    // The cuts at 0 and at the full length pass an empty piece, which must change nothing. The
    // assertion ends the whole test at the first wrong cut.
    for (size_t cut = 0; cut <= in.size(); ++cut) {
      ASSERT_EQ(DecodeInPieces({in.substr(0, cut), in.substr(cut)}), row.out) << "cut at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < in.size(); ++i) bytes.push_back(in.substr(i, 1));
    EXPECT_EQ(DecodeInPieces(bytes), row.out) << "byte by byte";
  }
}

TEST(TelnetDecoder, CommandCutAtTheEndIsFinishedByTheNextChunk) {
  TelnetDecoder decoder;
  std::string out;
  // The IAC at the end is held back, as it may begin a command or be half of an escaped 255. The
  // next chunk begins with another IAC, so the pair gives one data byte.
  decoder.Decode("a" + kIac, out);
  EXPECT_EQ(out, "a");
  decoder.Decode(kIac + "b", out);
  EXPECT_EQ(out, "a" + B({255}) + "b");
  // Here the cut falls between DO and its option byte, and that 1 must not come out as data.
  decoder.Decode(B({255, 253}), out);
  decoder.Decode(B({1}) + "c", out);
  EXPECT_EQ(out, "a" + B({255}) + "bc");
}

TEST(TelnetDecoder, WindowSizeFromNaws) {
  struct Case {
    const char* name;
    std::string in;
    // Empty until a complete window size of exactly four bytes has arrived. An escaped 255 counts
    // as one byte after unescaping, so 1, 255 255 is a width of 1 * 256 + 255 = 511. A
    // subnegotiation ended by another command sets nothing.
    std::optional<TelnetWindowSize> size;
  };
  const Case cases[] = {
      {"none", "abc", std::nullopt},
      {"80 by 24", kNaws80x24, TelnetWindowSize{80, 24}},
      {"255 escaped, wide", B({255, 250, 31, 1, 255, 255, 0, 50, 255, 240}),
       TelnetWindowSize{511, 50}},
      {"the latest counts", kNaws80x24 + B({255, 250, 31, 0, 132, 0, 43, 255, 240}),
       TelnetWindowSize{132, 43}},
      {"too short", B({255, 250, 31, 0, 80, 0, 255, 240}), std::nullopt},
      {"too long", B({255, 250, 31, 0, 80, 0, 24, 0, 255, 240}), std::nullopt},
      {"without SE", B({255, 250, 31, 0, 80, 0, 24, 255, 251, 1}), std::nullopt},
      {"another option", B({255, 250, 24, 0, 80, 0, 24, 255, 240}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is built from bytes that may come in different chunks, so each stream is cut at
    // every position, with a new decoder each time so that no earlier size is left.
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      TelnetDecoder decoder;
      std::string out;
      decoder.Decode(std::string_view(c.in).substr(0, cut), out);
      decoder.Decode(std::string_view(c.in).substr(cut), out);
      EXPECT_EQ(decoder.window_size(), c.size) << "cut at " << cut;
    }
  }
}

// Before the line closes it reads on while the decoder is in the middle of something, so
// that the NUL of a final CR NUL is taken from the BBS's socket too.
TEST(TelnetDecoder, MidSequenceUntilTheLastByteOfWhatWasBegun) {
  // After a CR both flags are set: the CR has already been given out, but a NUL or LF that belongs
  // to it may follow. A command leaves that wait in place and a letter ends it. A subnegotiation
  // over the bound is given up and is no longer something to wait for.
  struct Case {
    const char* name;
    std::string in;
    bool mid;
    bool after_cr;
  };
  const Case cases[] = {
      {"nothing", "", false, false},
      {"data", "abc", false, false},
      {"IAC", kIac, true, false},
      {"IAC DO", B({255, 253}), true, false},
      {"negotiation done", B({255, 253, 1}), false, false},
      {"inside a subnegotiation", B({255, 250, 31, 0}), true, false},
      {"IAC inside a subnegotiation", B({255, 250, 31, 255}), true, false},
      {"subnegotiation done", kNaws80x24, false, false},
      {"subnegotiation given up",
       B({255, 250, 24}) + std::string(TelnetDecoder::kMaxSubnegotiation, 'k'), false, false},
      {"CR", "x\r", true, true},
      {"CR NUL", std::string("x\r\0", 3), false, false},
      {"CR LF", "x\r\n", false, false},
      {"CR and a command", "x\r" + B({255, 241}), true, true},
      {"CR and a letter", "x\ry", false, false},
  };
  for (const Case& c : cases) {
    TelnetDecoder decoder;
    std::string out;
    decoder.Decode(c.in, out);
    EXPECT_EQ(decoder.MidSequence(), c.mid) << c.name;
    EXPECT_EQ(decoder.AfterCr(), c.after_cr) << c.name;
  }
}

// CR goes out unchanged, with no NUL added after it; 255 is the one byte value that is doubled.
TEST(TelnetEscape, DoublesEvery255AndNothingElse) {
  struct Case {
    std::string data;
    std::string sent;
  };
  const Case cases[] = {
      {"", ""},
      {"plain \r\n\x1b[0m", "plain \r\n\x1b[0m"},
      {"\xff", "\xff\xff"},
      {"a" + B({255}) + "b" + B({255, 255}), "a" + B({255, 255}) + "b" + B({255, 255, 255, 255})},
      {std::string("\0\xfe\xfa\xf0", 4), std::string("\0\xfe\xfa\xf0", 4)},
  };
  for (const Case& c : cases) {
    // The text already in out shows that the escape appends and does not replace.
    std::string out = "kept ";
    platform::TelnetEscape(c.data, out);
    EXPECT_EQ(out, "kept " + c.sent);
  }
}

TEST(TelnetEscape, EscapedBytesDecodeToThemselves) {
  std::string data;
  for (int b = 0; b < 256; ++b) {
    // CR is left out because the escape does not mark it, while the decoder drops a NUL or LF that
    // follows one.
    if (b != '\r') data += static_cast<char>(b);
  }
  // The second copy puts a 0 right after the first copy's 255, so the doubled 255 must be taken as
  // a finished pair before the next byte is read.
  data += data;
  std::string sent;
  platform::TelnetEscape(data, sent);
  EXPECT_EQ(DecodeInPieces({sent}), data);
}

}  // namespace
