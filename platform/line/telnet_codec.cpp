#include "platform/line/telnet_codec.h"

namespace platform {

using namespace telnet;

void TelnetDecoder::Decode(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else if (after_cr_ && (byte == '\0' || byte == '\n')) {
          after_cr_ = false;  // the second half of a CR NUL or CR LF
        } else {
          out.push_back(ch);
          after_cr_ = byte == '\r';
        }
        break;
      case State::kCommand:
        Command(byte, out);
        break;
      case State::kOption:
        state_ = State::kData;  // the option of WILL/WONT/DO/DONT: not answered
        break;
      case State::kSub:
        if (byte == kIac) {
          state_ = State::kSubIac;
        } else {
          SubByte(byte);
        }
        break;
      case State::kSubIac:
        if (byte == kSe) {
          EndSub();
          state_ = State::kData;
        } else if (byte == kIac) {
          state_ = State::kSub;
          SubByte(byte);
        } else {
          // A subnegotiation without its SE: the IAC begins a command of its own.
          Command(byte, out);
        }
        break;
    }
  }
}

void TelnetDecoder::Command(uint8_t byte, std::string& out) {
  switch (byte) {
    case kIac:
      out.push_back(static_cast<char>(kIac));
      after_cr_ = false;
      state_ = State::kData;
      break;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      state_ = State::kOption;
      break;
    case kSb:
      sub_length_ = 0;
      state_ = State::kSub;
      break;
    default:
      // NOP, GA, AYT, BRK, a stray SE and the rest: nothing for the door.
      state_ = State::kData;
      break;
  }
}

void TelnetDecoder::SubByte(uint8_t byte) {
  if (sub_length_ < sizeof sub_head_) sub_head_[sub_length_] = byte;
  ++sub_length_;
  // No SE in sight: give up, and take what follows as data.
  if (sub_length_ >= kMaxSubnegotiation) state_ = State::kData;
}

void TelnetDecoder::EndSub() {
  if (sub_length_ == 5 && sub_head_[0] == kNaws) {
    window_ = TelnetWindowSize{sub_head_[1] << 8 | sub_head_[2], sub_head_[3] << 8 | sub_head_[4]};
  }
}

void TelnetEscape(std::string_view data, std::string& out) {
  size_t start = 0;
  for (size_t at = data.find(static_cast<char>(kIac)); at != std::string_view::npos;
       at = data.find(static_cast<char>(kIac), at + 1)) {
    out.append(data.substr(start, at + 1 - start));
    out.push_back(static_cast<char>(kIac));
    start = at + 1;
  }
  out.append(data.substr(start));
}

}  // namespace platform
