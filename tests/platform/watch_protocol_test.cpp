// The watch protocol's codec: screens and their updates round-trip, frames cut anywhere
// read the same, and what a watcher may not send is refused.
#include "platform/watch/watch_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace watch = platform::watch;
using platform::Screen;
using watch::Frame;
using watch::FrameReader;
using watch::Type;

// Every frame in `bytes`, fed to a reader `piece` bytes at a time.
std::vector<Frame> ReadAll(const std::string& bytes, size_t piece, size_t max_payload) {
  FrameReader reader(max_payload);
  std::vector<Frame> frames;
  // The piece size must be above zero, or the loop would never advance. The last piece may be
  // shorter, as substr stops at the end. After each feed the reader is emptied, because one piece
  // can complete several frames.
  for (size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(std::string_view(bytes).substr(at, piece));
    while (auto frame = reader.Next()) frames.push_back(std::move(*frame));
  }
  EXPECT_FALSE(reader.Failed());
  return frames;
}

Screen ABoard() {
  Screen s;
  s.Write("\x1b[2J\x1b[1;33;44m\xc9\xcd\xcd\xbb Varnok \x1b[5;31mblinking\x1b[0m\r\n");
  // Rows and columns count from 1 here, while cells count from 0: row 24, column 1 is cell 23 *
  // 80, which the round trip looks up by that index. Row 25, column 80 is the last cell of the
  // screen.
  s.Put(24, 1, {'7', 0x4e});
  s.Put(25, 80, {0xdb, 0x70});
  s.MoveCursor(22, 41);
  return s;
}

TEST(WatchProtocol, AScreenAndItsUpdatesRoundTrip) {
  Screen door = ABoard();
  watch::ScreenState sent = watch::StateOf(door);
  watch::ScreenState watcher;

  // The whole screen goes first, since an update holds only differences and makes sense only on
  // top of the state it was made from.
  std::string stream = watch::EncodeScreen(sent);
  // The state before the change is kept for two uses: the update is worked out against it, and the
  // watcher must equal it after the first frame alone.
  watch::ScreenState before = sent;
  door.Write("\x1b[10;5H\x1b[1;32m+\x1b[20;70Hscore 120");
  door.SetCursorVisible(false);
  sent = watch::StateOf(door);
  const std::string update = watch::EncodeUpdate(before, sent);
  ASSERT_FALSE(update.empty());
  // Ten cells are written, the plus sign and the nine of the score, against the 4000 bytes of
  // cells in a whole screen.
  EXPECT_LT(update.size(), 100u);  // a few runs, not the whole screen
  stream += update;
  EXPECT_EQ(watch::EncodeUpdate(sent, sent), "");  // nothing changed, nothing sent

  // Single bytes split the frame headers too, pieces of seven fall across frame borders, and the
  // full size delivers both frames in one feed.
  for (const size_t piece : {size_t{1}, size_t{7}, stream.size()}) {
    // Starting from an empty state each time keeps the result of one piece size from hiding a
    // failure in the next.
    watcher = {};
    const auto frames = ReadAll(stream, piece, watch::kMaxDoorPayload);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, Type::kScreen);
    EXPECT_EQ(frames[1].type, Type::kUpdate);
    ASSERT_TRUE(watch::ApplyScreenFrame(watcher, frames[0]));
    EXPECT_EQ(watcher, before);
    ASSERT_TRUE(watch::ApplyScreenFrame(watcher, frames[1]));
    EXPECT_EQ(watcher, sent) << "piece " << piece;
  }
  EXPECT_EQ(watcher.cursor_row, 20);
  EXPECT_FALSE(watcher.cursor_visible);
  EXPECT_EQ(watcher.cells[23 * 80].attr, 0x4e);
}

// An update that would be longer than the whole screen is the whole screen.
TEST(WatchProtocol, AnUpdateOfAlmostEveryCellIsTheWholeScreen) {
  watch::ScreenState from;
  watch::ScreenState to;
  // Changing every second cell is the worst case for runs. A run costs four bytes and each cell
  // two, so 1000 runs of one cell take 6000 bytes against 4000 for all the cells. Even joined into
  // one run of 1999 cells they would take 4002.
  for (size_t i = 0; i < watch::kCells; i += 2) to.cells[i] = {'#', 0x1f};
  const std::string frame = watch::EncodeUpdate(from, to);
  const auto frames = ReadAll(frame, frame.size(), watch::kMaxDoorPayload);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, Type::kScreen);
  ASSERT_TRUE(watch::ApplyScreenFrame(from, frames[0]));
  EXPECT_EQ(from, to);
}

TEST(WatchProtocol, HelloAndKeysRoundTrip) {
  watch::Hello hello;
  hello.node = 12;
  hello.minutes_left = 57;
  hello.pid = 4242;
  hello.caller = "J\x94rg M\x81ller";  // code page 437
  hello.activity = "Playing a game";
  hello.door = "Varnok v1.0";
  // The extended key starts with a NUL, so its length is given: built from the bare literal, the
  // string would be empty. Three bytes at a time cut through all three frames.
  const auto frames = ReadAll(
      watch::EncodeHello(hello) + watch::EncodeKey(std::string("\0H", 2)) + watch::EncodeKey("x"),
      3, watch::kMaxDoorPayload);
  ASSERT_EQ(frames.size(), 3u);
  const auto back = watch::DecodeHello(frames[0].payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node, 12);
  EXPECT_EQ(back->minutes_left, 57);
  EXPECT_EQ(back->pid, 4242u);
  EXPECT_EQ(back->caller, hello.caller);
  EXPECT_EQ(back->activity, hello.activity);
  EXPECT_EQ(watch::DecodeKey(frames[1].payload), std::string("\0H", 2));
  EXPECT_EQ(watch::DecodeKey(frames[2].payload), "x");
}

struct BadStream {
  const char* name;
  std::string bytes;
};

// Streams a watcher may not send: the reader fails for good, and takes nothing more.
TEST(WatchProtocol, OversizedOrUnknownFramesFailTheStream) {
  // A frame opens with its payload length, low byte first, and then its type. So 00 01 is 256 and
  // 11 00 is 17, and as many bytes follow, which leaves the size as the reason to refuse. The
  // strings are given lengths because they hold NULs.
  const BadStream cases[] = {
      {"longer_than_a_watcher_sends", std::string("\x00\x01\x11", 3) + std::string(256, 'k')},
      {"just_over_the_limit", std::string("\x11\x00\x11", 3) + std::string(17, 'k')},
      {"unknown_type", std::string("\x00\x00\x63", 3)},
      {"type_zero", std::string("\x00\x00\x00", 3)},
  };
  for (const auto& c : cases) {
    FrameReader reader(watch::kMaxWatcherPayload);
    reader.Feed(c.bytes);
    EXPECT_FALSE(reader.Next()) << c.name;
    EXPECT_TRUE(reader.Failed()) << c.name;
    // A well-formed key after the failure must neither be read nor pile up in the buffer.
    reader.Feed(watch::EncodeKey("x"));
    EXPECT_FALSE(reader.Next()) << c.name;
    EXPECT_EQ(reader.Buffered(), 0u) << c.name;
  }
}

struct BadPayload {
  const char* name;
  Type type;
  std::string payload;
};

// Whole frames whose payload does not read as their type says.
TEST(WatchProtocol, MalformedPayloadsAreRefused) {
  // Screen and update payloads both open with these three bytes, the cursor's row first. The row
  // 1a in the table is 26, one below the last.
  const std::string cursor = "\x01\x01\x01";
  // A run is its first cell and its count, both low byte first, then two bytes a cell. In the run
  // past the screen, cf 07 is cell 1999, the last one, and the count of 2 reaches one too far. The
  // run cut short promises two cells and brings one.
  const BadPayload cases[] = {
      {"key_of_three_bytes", Type::kKey, "abc"},
      {"extended_key_without_nul", Type::kKey, "xH"},
      {"empty_key", Type::kKey, ""},
      {"attach_without_version", Type::kAttach, ""},
      {"screen_cut_short", Type::kScreen, cursor + std::string(3999, ' ')},
      {"cursor_off_the_screen", Type::kScreen, "\x1a\x01\x01" + std::string(4000, ' ')},
      {"run_past_the_screen", Type::kUpdate,
       cursor + std::string("\xcf\x07\x02\x00", 4) + "a\x07b\x07"},
      {"empty_run", Type::kUpdate, cursor + std::string("\x00\x00\x00\x00", 4)},
      {"run_cut_short", Type::kUpdate, cursor + std::string("\x00\x00\x02\x00", 4) + "a\x07"},
      {"hello_cut_short", Type::kHello, "\x01\x01"},
  };
  for (const auto& c : cases) {
    watch::ScreenState state;
    // A marked first cell makes a partly applied frame visible: the run cut short starts at cell 0
    // and would put its a over the Q.
    state.cells[0] = {'Q', 0x1e};
    const watch::ScreenState kept = state;
    const Frame frame{c.type, c.payload};
    switch (c.type) {
      case Type::kKey:
        EXPECT_FALSE(watch::DecodeKey(c.payload)) << c.name;
        break;
      case Type::kAttach:
        EXPECT_FALSE(watch::DecodeAttach(c.payload)) << c.name;
        break;
      case Type::kHello:
        EXPECT_FALSE(watch::DecodeHello(c.payload)) << c.name;
        break;
      default:
        EXPECT_FALSE(watch::ApplyScreenFrame(state, frame)) << c.name;
        EXPECT_EQ(state, kept) << c.name;  // nothing of it applied
    }
  }
}

}  // namespace
