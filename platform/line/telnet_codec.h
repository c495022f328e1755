#pragma once
// Telnet between the caller's line and the framework: a pure state machine, no I/O.
// Some BBSes pass the caller's raw telnet stream on to the door (negotiation replies,
// NAWS and TTYPE at any moment, Enter as CR NUL because BINARY is not negotiated). The
// decoder takes what arrives, in chunks of any size, and gives the data bytes only; the
// escape gives the door's output with 255 doubled. The door sends no negotiation and
// answers none: the host has set the options, and an answer could undo them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

namespace telnet {
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kNaws = 31;  // window size option
}  // namespace telnet

// The caller's window as a NAWS subnegotiation gave it (0 where the client does not say).
struct TelnetWindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const TelnetWindowSize&) const = default;
};

class TelnetDecoder {
 public:
  // The longest subnegotiation body taken (option byte and parameters, IAC IAC counted
  // once). A body that reaches it without IAC SE is given up: the bytes after it are data
  // again, so a lost SE costs the caller at most this many bytes, never the session.
  static constexpr size_t kMaxSubnegotiation = 512;

  // Appends the data bytes of `bytes` to `out`: IAC IAC gives 255; CR NUL and CR LF give
  // CR (the CR at once, its partner dropped when it comes, also in a later chunk); every
  // other command, WILL/WONT/DO/DONT with its option, and IAC SB ... IAC SE are dropped.
  // A command cut off at the end of `bytes` is finished by the next call. Inside a
  // subnegotiation, IAC followed by anything but SE or IAC ends it, and that IAC starts
  // a command of its own.
  void Decode(std::string_view bytes, std::string& out);

  // True while the next byte belongs to something already begun: a command, a
  // subnegotiation, or the partner of a CR already given. A line about to close reads
  // what is still there first, so that the NUL of a final CR NUL is not left unread for
  // the BBS (one takes a stray NUL for the start of a scan code).
  bool MidSequence() const { return state_ != State::kData || after_cr_; }
  // True between a CR given and the byte after it (commands between them do not count).
  bool AfterCr() const { return after_cr_; }

  // The window size of the latest complete NAWS subnegotiation; nullopt before one.
  std::optional<TelnetWindowSize> window_size() const { return window_; }

 private:
  enum class State : uint8_t {
    kData,
    kCommand,  // after IAC
    kOption,   // after IAC WILL/WONT/DO/DONT
    kSub,      // inside IAC SB, before IAC SE
    kSubIac,   // IAC inside a subnegotiation
  };

  void Command(uint8_t byte, std::string& out);
  void SubByte(uint8_t byte);
  void EndSub();

  State state_ = State::kData;
  bool after_cr_ = false;
  size_t sub_length_ = 0;
  uint8_t sub_head_[5] = {};  // the first bytes of the body: NAWS needs five
  std::optional<TelnetWindowSize> window_;
};

// The door's output for a telnet caller: appends `data` to `out` with every 255 sent as
// IAC IAC; nothing else changes.
void TelnetEscape(std::string_view data, std::string& out);

}  // namespace platform
