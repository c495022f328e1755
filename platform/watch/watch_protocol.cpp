/*
 * Turns messages into length-prefixed frames and back, and works out which screen cells a watcher
 * still needs. On the way out, each encoder builds a payload with the Put helpers and wraps it
 * with EncodeFrame. On the way in, bytes go through FrameReader::Feed, Next cuts out whole frames,
 * and the decoder for the frame's type checks the payload. Updates are differences, so the
 * receiver must apply them in order to the state they were computed from.
 */
#include "platform/watch/watch_protocol.h"

#include <algorithm>

namespace platform::watch {

namespace {

// The values between kBye and kAttach belong to no type and are refused. A type added at the end
// of either group needs its bound moved here, or FrameReader fails on it.
bool KnownType(uint8_t type) {
  return (type >= static_cast<uint8_t>(Type::kHello) && type <= static_cast<uint8_t>(Type::kBye)) ||
         (type >= static_cast<uint8_t>(Type::kAttach) &&
          type <= static_cast<uint8_t>(Type::kDetach));
}

// Low byte first: 300 goes out as 0x2c 0x01. Bits above the sixteenth are dropped, so callers keep
// the value in range.
void PutU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xffff);
  PutU16(out, value >> 16);
}

// The length goes in one byte, so kMaxText must stay at or below 255.
void PutText(std::string& out, std::string_view text) {
  text = text.substr(0, kMaxText);
  out.push_back(static_cast<char>(text.size()));
  out.append(text);
}

// Reads a payload field by field; any read past the end fails it for good.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint8_t U8() {
    if (pos_ + 1 > bytes_.size()) return Fail();
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  uint32_t U16() {
    // Read in its own statement because the operands of | have no fixed order, and the low byte
    // must come first.
    const uint32_t low = U8();
    return low | (uint32_t{U8()} << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | (U16() << 16);
  }
  // The result points into the payload and is valid only as long as those bytes are.
  std::string_view Bytes(size_t n) {
    if (pos_ + n > bytes_.size()) {
      Fail();
      return {};
    }
    const std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  std::string Text() {
    const size_t n = U8();
    // Failing moves the position to the end, so the Bytes call below returns nothing for an
    // overlong length.
    if (n > kMaxText) Fail();
    return std::string(Bytes(n));
  }
  // True when every byte was read and nothing failed.
  bool Done() const { return ok_ && pos_ == bytes_.size(); }
  bool ok() const { return ok_; }

 private:
  uint8_t Fail() {
    ok_ = false;
    // With the position at the end, later reads fail too, so decoders can read every field and
    // check once.
    pos_ = bytes_.size();
    return 0;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

void PutCursor(std::string& out, const ScreenState& state) {
  out.push_back(static_cast<char>(state.cursor_row));
  out.push_back(static_cast<char>(state.cursor_col));
  out.push_back(state.cursor_visible ? 1 : 0);
}

// Checks all three bytes before storing any, so a bad cursor leaves the state as it was.
bool ReadCursor(Reader& in, ScreenState& state) {
  const uint8_t row = in.U8();
  const uint8_t col = in.U8();
  const uint8_t visible = in.U8();
  if (!in.ok() || row < 1 || row > Screen::kRows || col < 1 || col > Screen::kCols || visible > 1) {
    return false;
  }
  state.cursor_row = row;
  state.cursor_col = col;
  state.cursor_visible = visible == 1;
  return true;
}

void PutCells(std::string& out, const ScreenState& state, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    out.push_back(static_cast<char>(state.cells[i].ch));
    out.push_back(static_cast<char>(state.cells[i].attr));
  }
}

// Does no bounds check: the caller makes sure that `from` plus the number of cells stays within
// kCells.
void ReadCells(std::string_view bytes, ScreenState& state, size_t from) {
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    state.cells[from + i] =
        Cell{static_cast<uint8_t>(bytes[2 * i]), static_cast<uint8_t>(bytes[2 * i + 1])};
  }
}

// Runs closer than this many unchanged cells are sent as one: a run's header costs as
// much as two cells.
constexpr size_t kJoinGap = 2;

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
  if (failed_) return;
  if (pos_ > 0 && pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<Frame> FrameReader::Next() {
  if (failed_ || Buffered() < kHeaderBytes) return std::nullopt;
  const auto* head = reinterpret_cast<const uint8_t*>(buffer_.data() + pos_);
  const size_t length = head[0] | (size_t{head[1]} << 8);
  // Judged from the header alone, before the payload arrives: with a limit of 16, a header
  // announcing 17 bytes fails at once instead of being buffered.
  if (length > max_payload_ || !KnownType(head[2])) {
    failed_ = true;
    buffer_.clear();
    pos_ = 0;
    return std::nullopt;
  }
  if (Buffered() < kHeaderBytes + length) return std::nullopt;
  Frame frame{static_cast<Type>(head[2]), buffer_.substr(pos_ + kHeaderBytes, length)};
  pos_ += kHeaderBytes + length;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > 4096) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  return frame;
}

std::string EncodeFrame(Type type, std::string_view payload) {
  std::string out;
  out.reserve(kHeaderBytes + payload.size());
  PutU16(out, static_cast<uint32_t>(payload.size()));
  out.push_back(static_cast<char>(type));
  out.append(payload);
  return out;
}

std::string EncodeHello(const Hello& hello) {
  std::string payload;
  payload.push_back(static_cast<char>(hello.version));
  // Clamped to what two bytes hold: -1 becomes 0 and 70000 becomes 65535.
  PutU16(payload, static_cast<uint32_t>(std::clamp(hello.node, 0, 65535)));
  PutU32(payload, static_cast<uint32_t>(hello.minutes_left));
  PutU32(payload, hello.pid);
  PutText(payload, hello.caller);
  PutText(payload, hello.activity);
  PutText(payload, hello.door);
  return EncodeFrame(Type::kHello, payload);
}

std::optional<Hello> DecodeHello(std::string_view payload) {
  Reader in(payload);
  Hello hello;
  hello.version = in.U8();
  hello.node = static_cast<int>(in.U16());
  // The cast through int32_t restores negative values: -1 travels as 0xffffffff.
  hello.minutes_left = static_cast<int32_t>(in.U32());
  hello.pid = in.U32();
  hello.caller = in.Text();
  hello.activity = in.Text();
  hello.door = in.Text();
  if (!in.Done()) return std::nullopt;
  return hello;
}

std::string EncodeText(Type type, std::string_view text) {
  std::string payload;
  PutText(payload, text);
  return EncodeFrame(type, payload);
}

std::optional<std::string> DecodeText(std::string_view payload) {
  Reader in(payload);
  std::string text = in.Text();
  if (!in.Done()) return std::nullopt;
  return text;
}

ScreenState StateOf(const Screen& screen) {
  ScreenState state;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) {
      // Rows and columns count from 1, cells from 0: row 2, column 1 is cell 80.
      state.cells[static_cast<size_t>((row - 1) * Screen::kCols + col - 1)] = screen.At(row, col);
    }
  }
  state.cursor_row = static_cast<uint8_t>(screen.CursorRow());
  state.cursor_col = static_cast<uint8_t>(screen.CursorCol());
  state.cursor_visible = screen.CursorVisible();
  return state;
}

std::string EncodeScreen(const ScreenState& state) {
  std::string payload;
  payload.reserve(3 + kCells * 2);
  PutCursor(payload, state);
  PutCells(payload, state, 0, kCells);
  return EncodeFrame(Type::kScreen, payload);
}

std::string EncodeUpdate(const ScreenState& from, const ScreenState& to) {
  // An empty string means there is nothing to send. A cursor move alone still gives a frame, with
  // three payload bytes and no runs.
  if (from == to) return {};
  std::string payload;
  PutCursor(payload, to);
  size_t i = 0;
  while (i < kCells) {
    if (from.cells[i] == to.cells[i]) {
      ++i;
      continue;
    }
    // A run: changed cells, with gaps of up to kJoinGap unchanged ones inside.
    const size_t start = i;
    size_t end = i + 1;  // one past the last changed cell of the run
    // The limit moves with `end`, so a run keeps growing. If cells 10 and 13 changed, one run
    // covers 10 to 13; if 10 and 14 changed, the scan stops at 13 and they become two runs.
    for (size_t j = end; j < kCells && j <= end + kJoinGap; ++j) {
      if (from.cells[j] != to.cells[j]) end = j + 1;
    }
    PutU16(payload, static_cast<uint32_t>(start));
    PutU16(payload, static_cast<uint32_t>(end - start));
    PutCells(payload, to, start, end - start);
    i = end;
  }
  // Keeps an update within kMaxDoorPayload: with every cell changed, cursor, run header and cells
  // take 4007 bytes against 4003 for the whole screen.
  if (payload.size() >= 3 + kCells * 2) return EncodeScreen(to);
  return EncodeFrame(Type::kUpdate, payload);
}

bool ApplyScreenFrame(ScreenState& state, const Frame& frame) {
  Reader in(frame.payload);
  // Works on a copy, so a bad run late in the frame cannot leave earlier ones applied.
  ScreenState next = state;
  if (!ReadCursor(in, next)) return false;
  if (frame.type == Type::kScreen) {
    const std::string_view cells = in.Bytes(kCells * 2);
    if (!in.Done()) return false;
    ReadCells(cells, next, 0);
  } else if (frame.type == Type::kUpdate) {
    while (in.ok() && !in.Done()) {
      const size_t start = in.U16();
      const size_t count = in.U16();
      // Both numbers are at most 65535, so the sum cannot wrap. This check is what keeps ReadCells
      // inside the array.
      if (!in.ok() || count == 0 || start + count > kCells) return false;
      const std::string_view cells = in.Bytes(count * 2);
      if (!in.ok()) return false;
      ReadCells(cells, next, start);
    }
    if (!in.Done()) return false;
  } else {
    return false;
  }
  state = next;
  return true;
}

// Does not check the key's form; DecodeKey does that at the other end.
std::string EncodeKey(std::string_view dos_key) {
  return EncodeFrame(Type::kKey, dos_key);
}

std::optional<std::string> DecodeKey(std::string_view payload) {
  // One character, or NUL and a scan code.
  if (payload.size() == 1 || (payload.size() == 2 && payload[0] == '\0')) {
    return std::string(payload);
  }
  return std::nullopt;
}

std::string EncodeAttach(uint8_t version) {
  return EncodeFrame(Type::kAttach, std::string(1, static_cast<char>(version)));
}

// Accepts any version number; comparing it with kVersion is left to the caller.
std::optional<uint8_t> DecodeAttach(std::string_view payload) {
  if (payload.size() != 1) return std::nullopt;
  return static_cast<uint8_t>(payload[0]);
}

std::string EncodeEmpty(Type type) {
  return EncodeFrame(type, {});
}

}  // namespace platform::watch
