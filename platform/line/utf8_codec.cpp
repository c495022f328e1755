#include "platform/line/utf8_codec.h"

#include "common/cp437.h"

namespace platform {

void Cp437ToUtf8Output(std::string_view cp437, std::string& out) {
  common::AppendCp437StreamAsUtf8(cp437, out);
}

void Utf8InputDecoder::Decode(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    if (needed_ == 0) {
      Start(byte, out);
      continue;
    }
    if (byte < low_ || byte > high_) {
      needed_ = 0;  // the sequence is broken; this byte may begin the next one
      Start(byte, out);
      continue;
    }
    code_point_ = code_point_ << 6 | (byte & 0x3F);
    low_ = 0x80;
    high_ = 0xBF;
    if (--needed_ > 0) continue;
    const auto cp437 = common::UnicodeToCp437(code_point_);
    if (cp437 && *cp437 >= 0x80) out.push_back(static_cast<char>(*cp437));
  }
}

void Utf8InputDecoder::Start(uint8_t byte, std::string& out) {
  low_ = 0x80;
  high_ = 0xBF;
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    code_point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    code_point_ = byte & 0x0F;
    if (byte == 0xE0) low_ = 0xA0;   // below: overlong
    if (byte == 0xED) high_ = 0x9F;  // above: surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    code_point_ = byte & 0x07;
    if (byte == 0xF0) low_ = 0x90;   // below: overlong
    if (byte == 0xF4) high_ = 0x8F;  // above: past U+10FFFF
  }
  // Anything else (a stray continuation byte, C0, C1, F5..FF) is dropped.
}

}  // namespace platform
