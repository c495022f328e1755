#pragma once
// A caller line for tests that needs no descriptors: what the door sends is recorded,
// bytes for the door wait in a queue, and a terminal reply can be queued as the door asks
// for the cursor position. The line can hang up, fail its open, or answer a FOSSIL open.
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "door/door.h"
#include "platform/line/caller_line.h"

namespace door_testing {

class FakeLine : public platform::CallerLine {
 public:
  void Open(int /*port*/, int& inout, bool fossil) override {
    ++opens;
    open = open_succeeds;
    if (fossil) inout = fossil_answer;
  }
  void Close() override {
    ++closes;
    open = false;
  }
  bool IsOpen() const override { return open; }
  void PurgeInput() override { input.clear(); }
  bool CharWaiting() override {
    if (CarrierLost()) NotifyCarrierLost();
    return !input.empty();
  }
  uint8_t ReadChar() override {
    if (input.empty()) return 0;
    const char ch = input.front();
    input.pop_front();
    return static_cast<uint8_t>(ch);
  }
  void SendText(std::string_view bytes) override {
    if (hung_up) {
      NotifyCarrierLost();
      return;  // a dead line drops what is sent
    }
    sent.append(bytes);
    if (!cursor_reply.empty() && bytes.find("\x1b[6n") != std::string_view::npos) {
      input.insert(input.end(), cursor_reply.begin(), cursor_reply.end());
    }
  }
  bool CarrierLost() override { return open && hung_up; }
  int InputFd() const override { return -1; }
  void UseUtf8(bool on) override { utf8 = on; }
  void DecodeTelnetInput() override { telnet_input = true; }
  void EscapeTelnetOutput() override { telnet_output = true; }

  void Queue(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }

  std::string sent;
  std::deque<char> input;
  std::string cursor_reply;  // queued when the door sends ESC[6n
  bool open = false;
  bool open_succeeds = true;
  int fossil_answer = 6484;
  bool hung_up = false;
  bool utf8 = false;                                 // UseUtf8's last word
  bool telnet_input = false, telnet_output = false;  // telnet's two switches, once set
  int opens = 0;
  int closes = 0;
};

// Opens `line` and makes it the door's caller line; returns it, for the test to look at.
template <typename Line>
Line* PutOnDoor(door::Door& door, std::unique_ptr<Line> line) {
  Line* const raw = line.get();
  int status = 0;
  raw->Open(1, status, true);
  door.line = std::move(line);
  return raw;
}

}  // namespace door_testing
