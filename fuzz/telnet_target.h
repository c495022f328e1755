#pragma once
// The caller's raw bytes through the telnet decoder, and through the UTF-8 input decoder
// after it.
//
// Input: a chunking byte (how the stream is cut into reads), then the bytes.
//
// Checked, on the bytes as they are: decoding in chunks, byte by byte and whole give the
// same data, never more bytes than came in; whatever came before, a run of plain bytes
// longer than the subnegotiation bound comes through (no state swallows the session).
// On a stream built from the bytes as a program (data bytes, each escaped as the
// caller's telnet sends it, CR with NUL or LF after it, negotiation, subnegotiations,
// other commands, commands between a CR and its partner): the data comes back exactly,
// so nothing from inside a command ever reaches the door, and the window size is the
// last NAWS sent. UTF-8: chunked and whole give the same bytes; the ASCII bytes of the
// input come out, all of them and in order, and nothing else below 128; any code page
// 437 bytes sent out as UTF-8 come back as themselves.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/line/telnet_codec.h"
#include "platform/line/utf8_codec.h"

namespace varnok_fuzz::telnet_target {

using platform::TelnetDecoder;
using platform::TelnetWindowSize;
using platform::Utf8InputDecoder;
using varnok_fuzz::Check;

// Read sizes 1..64 from a small generator, so that cuts fall everywhere.
class Cuts {
 public:
  explicit Cuts(uint8_t seed) : state_(seed * 2654435761u + 1) {}
  size_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return 1 + (state_ >> 16) % 64;
  }

 private:
  uint32_t state_;
};

template <typename Decoder>
std::string DecodeInChunks(Decoder& decoder, std::string_view bytes, uint8_t seed) {
  std::string out;
  Cuts cuts(seed);
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min(cuts.Next(), bytes.size() - at);
    decoder.Decode(bytes.substr(at, n), out);
    at += n;
  }
  return out;
}

template <typename Decoder>
std::string DecodeWhole(Decoder& decoder, std::string_view bytes) {
  std::string out;
  decoder.Decode(bytes, out);
  return out;
}

inline void CheckRawStream(std::string_view bytes, uint8_t seed) {
  TelnetDecoder whole_decoder;
  const std::string whole = DecodeWhole(whole_decoder, bytes);
  TelnetDecoder chunked;
  Check(DecodeInChunks(chunked, bytes, seed) == whole, "chunked telnet data differs from whole");
  TelnetDecoder single;
  std::string byte_by_byte;
  for (size_t i = 0; i < bytes.size(); ++i) single.Decode(bytes.substr(i, 1), byte_by_byte);
  Check(byte_by_byte == whole, "telnet data byte by byte differs from whole");
  Check(whole.size() <= bytes.size(), "more telnet data than bytes");
  Check(chunked.MidSequence() == whole_decoder.MidSequence() &&
            chunked.window_size() == whole_decoder.window_size(),
        "chunked telnet state differs from whole");

  constexpr size_t kTail = 16;
  const std::string plain(TelnetDecoder::kMaxSubnegotiation + kTail, 'k');
  const std::string after = DecodeWhole(whole_decoder, plain);
  Check(after.size() >= kTail && after.substr(after.size() - kTail) == plain.substr(0, kTail),
        "plain bytes after the stream were swallowed");
  Check(!whole_decoder.MidSequence(), "still inside a command after plain bytes");
}

// The stream a telnet client sends for a sequence of operations read from the bytes,
// and the data the door must get from it.
struct Built {
  std::string stream;
  std::string data;
  std::optional<TelnetWindowSize> window;
};

inline void AppendEscaped(std::string& stream, uint8_t byte) {
  stream.push_back(static_cast<char>(byte));
  if (byte == platform::telnet::kIac) stream.push_back(static_cast<char>(byte));
}

inline Built BuildStream(varnok_fuzz::FuzzInput& in) {
  using namespace platform::telnet;
  Built b;
  const auto command = [&](std::initializer_list<uint8_t> bytes) {
    b.stream.push_back(static_cast<char>(kIac));
    for (const uint8_t x : bytes) b.stream.push_back(static_cast<char>(x));
  };
  while (!in.Rest().empty()) {
    const uint8_t op = in.Byte();
    switch (op % 8) {
      case 4:  // negotiation, any option
        command({static_cast<uint8_t>(kWill + in.Byte() % 4), in.Byte()});
        break;
      case 5: {  // a subnegotiation with its body escaped
        const uint8_t option = (op & 8) != 0 ? kNaws : in.Byte();
        const size_t length = (op & 8) != 0 ? 4 : in.Byte() % 40;
        command({kSb});
        AppendEscaped(b.stream, option);
        uint8_t body[4] = {};
        for (size_t i = 0; i < length; ++i) {
          const uint8_t x = in.Byte();
          if (i < 4) body[i] = x;
          AppendEscaped(b.stream, x);
        }
        command({kSe});
        if (option == kNaws && length == 4) {
          b.window = TelnetWindowSize{body[0] << 8 | body[1], body[2] << 8 | body[3]};
        }
        break;
      }
      case 6: {  // another command: NOP, GA, AYT, a stray SE, ... or a byte no command names
        const uint8_t x = in.Byte();
        command({x >= kSb ? uint8_t{241} : x});
        break;
      }
      default: {  // a data byte
        const uint8_t x = in.Byte();
        AppendEscaped(b.stream, x);
        b.data.push_back(static_cast<char>(x));
        if (x == '\r') {
          if ((op & 16) != 0) command({241});  // a NOP between CR and its partner
          b.stream.push_back((op & 32) != 0 ? '\n' : '\0');
        }
        break;
      }
    }
  }
  return b;
}

inline void CheckBuiltStream(varnok_fuzz::FuzzInput in, uint8_t seed) {
  const Built built = BuildStream(in);
  TelnetDecoder decoder;
  Check(DecodeInChunks(decoder, built.stream, seed) == built.data,
        "telnet data of a built stream is not the data sent");
  Check(decoder.window_size() == built.window, "window size is not the last NAWS sent");
  Check(!decoder.MidSequence(), "a complete stream leaves the decoder inside a command");
}

inline std::string Ascii(std::string_view bytes) {
  std::string out;
  for (const char ch : bytes) {
    if (static_cast<uint8_t>(ch) < 0x80) out.push_back(ch);
  }
  return out;
}

inline void CheckUtf8(std::string_view bytes, uint8_t seed) {
  Utf8InputDecoder whole_decoder;
  const std::string whole = DecodeWhole(whole_decoder, bytes);
  Utf8InputDecoder chunked;
  Check(DecodeInChunks(chunked, bytes, seed) == whole, "chunked UTF-8 input differs from whole");
  Check(chunked.Pending() == whole_decoder.Pending(), "chunked UTF-8 state differs from whole");
  Check(Ascii(whole) == Ascii(bytes), "UTF-8 input lost, added or moved an ASCII byte");

  std::string sent;
  platform::Cp437ToUtf8Output(bytes, sent);
  Utf8InputDecoder back;
  Check(DecodeInChunks(back, sent, seed) == bytes,
        "code page 437 sent as UTF-8 does not come back");
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t seed = in.Byte();
  const std::string_view bytes = in.Rest();
  CheckRawStream(bytes, seed);
  CheckBuiltStream(in, seed);
  TelnetDecoder telnet;
  CheckUtf8(DecodeWhole(telnet, bytes), seed);
  CheckUtf8(bytes, seed);
}

}  // namespace varnok_fuzz::telnet_target
