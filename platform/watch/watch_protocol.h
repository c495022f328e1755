#pragma once
// The watch protocol between a door and the watchers (varnwatch) attached to its local
// console over a Unix-domain socket. A pure codec: bytes in, messages out, and back.
//
// Every message is a frame: its payload length (2 bytes, little-endian), its type
// (1 byte), then the payload. Each side refuses frames longer than it takes
// (kMaxDoorPayload, kMaxWatcherPayload) and any payload that does not read exactly as
// its type says; the connection is then dropped, nothing else.
//
// The door speaks first: kHello (or kRefused, and then it closes). A watcher that wants
// the screen answers kAttach with its protocol version; a lister just reads the hello and
// goes. The door then sends the whole screen (kScreen) and, as the screen changes, the
// changed cells (kUpdate); the watcher acknowledges each with kAck, and the door sends the
// next one only after that ack, so a slow watcher gets fewer, larger updates and never
// more than one in flight. The watcher's keys are DOS key codes (kKey). kRunShell asks
// the watcher to run the sysop's shell in its own terminal; kShellDone says it ended.
// kDetach and kBye end the connection from either side.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console/screen.h"

namespace platform::watch {

inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderBytes = 3;
inline constexpr size_t kCells = Screen::kRows * Screen::kCols;
// The largest payloads: a whole screen from the door (an update that would be larger is
// sent as the whole screen), a key or a short control message from a watcher.
inline constexpr size_t kMaxDoorPayload = 3 + kCells * 2;
inline constexpr size_t kMaxWatcherPayload = 16;
// Texts in a hello, a refusal or a bye are cut to this length.
inline constexpr size_t kMaxText = 160;

enum class Type : uint8_t {
  // From the door.
  kHello = 1,
  kRefused = 2,
  kScreen = 3,
  kUpdate = 4,
  kRunShell = 5,
  kBye = 6,
  // From a watcher.
  kAttach = 16,
  kKey = 17,
  kAck = 18,
  kShellDone = 19,
  kDetach = 20,
};

struct Frame {
  Type type{};
  std::string payload;
};

// Cuts a byte stream into frames. Bounded: a frame longer than the limit, or an unknown
// type, puts the reader into its failed state for good.
class FrameReader {
 public:
  explicit FrameReader(size_t max_payload) : max_payload_(max_payload) {}
  void Feed(std::string_view bytes);
  // The next whole frame; nullopt when none is complete yet or the stream failed.
  std::optional<Frame> Next();
  bool Failed() const { return failed_; }
  // Bytes held (at most one frame's worth plus what one Feed brought).
  size_t Buffered() const { return buffer_.size() - pos_; }

 private:
  size_t max_payload_;
  std::string buffer_;
  size_t pos_ = 0;
  bool failed_ = false;
};

std::string EncodeFrame(Type type, std::string_view payload);

// What a door tells about its node (kHello).
struct Hello {
  uint8_t version = kVersion;
  int node = 0;
  int minutes_left = 0;
  uint32_t pid = 0;
  std::string caller;    // code page 437
  std::string activity;  // what the caller is doing, in a few words
  std::string door;      // the door's title and version
};
std::string EncodeHello(const Hello& hello);
std::optional<Hello> DecodeHello(std::string_view payload);

// kRefused and kBye carry a reason.
std::string EncodeText(Type type, std::string_view text);
std::optional<std::string> DecodeText(std::string_view payload);

// The local screen as a watcher holds it: 2000 cells, the cursor and whether it shows.
struct ScreenState {
  std::array<Cell, kCells> cells{};
  uint8_t cursor_row = 1;  // 1..25
  uint8_t cursor_col = 1;  // 1..80
  bool cursor_visible = true;
  bool operator==(const ScreenState&) const = default;
};
ScreenState StateOf(const Screen& screen);

// The whole screen (kScreen).
std::string EncodeScreen(const ScreenState& state);
// What changed from `from` to `to`: a kUpdate frame of the runs of changed cells and the
// cursor, or the whole screen when that is shorter; empty when nothing changed.
std::string EncodeUpdate(const ScreenState& from, const ScreenState& to);
// Applies a kScreen or kUpdate frame; false (and `state` unchanged) when it is malformed.
bool ApplyScreenFrame(ScreenState& state, const Frame& frame);

// A key as the local keyboard gives it: one character, or NUL and a scan code.
std::string EncodeKey(std::string_view dos_key);
std::optional<std::string> DecodeKey(std::string_view payload);

// kAttach carries the watcher's protocol version.
std::string EncodeAttach(uint8_t version = kVersion);
std::optional<uint8_t> DecodeAttach(std::string_view payload);

// Frames without payload: kRunShell, kAck, kShellDone, kDetach.
std::string EncodeEmpty(Type type);

}  // namespace platform::watch
