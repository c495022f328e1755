#pragma once
// What a watcher sends to a door, as the door reads it: a watch server in the work
// directory, attached to a headless console, takes a watcher connection whose bytes are
// the fuzz input's pieces (sent one after another, the screen changing in between). The
// door must read them without crashing and hand on nothing but DOS keys (one character,
// or NUL and a scan code), no more than its keyboard queue holds; everything it sends
// back reads as the door's frames; and once that watcher is gone, a fresh one still
// attaches and gets the whole screen as the door holds it. The same bytes read as a
// door's frames (varnwatch's side) apply to a screen or are refused, the cursor always on
// the screen.
//
// Input: a byte that picks the screen's text, then the pieces, separated by cut marks.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/console/local_console.h"
#include "platform/watch/watch_protocol.h"
#include "platform/watch/watch_server.h"

namespace varnok_fuzz::watch_target {

namespace watch = platform::watch;
using varnok_fuzz::Check;

inline constexpr size_t kMaxInput = 4096;  // fits in the socket's buffer at once

// Serves the console's watchers while they have something for it.
inline void Serve(platform::LocalConsole& console) {
  for (int round = 0; round < 64; ++round) {
    console.Present();
    std::vector<pollfd> fds;
    console.AddWaitFds(fds);
    if (poll(fds.data(), fds.size(), 0) <= 0) return;
    console.ServeWait(fds);
  }
}

// Everything that has arrived on a watcher's end; the frames it makes.
inline std::vector<watch::Frame> Received(int fd, bool& failed) {
  watch::FrameReader reader(watch::kMaxDoorPayload);
  std::vector<watch::Frame> frames;
  char buf[8192];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (auto frame = reader.Next()) frames.push_back(std::move(*frame));
  }
  failed = reader.Failed();
  return frames;
}

inline void SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The door's frames as varnwatch reads them.
inline void ReadAsDoorFrames(std::string_view bytes) {
  watch::FrameReader reader(watch::kMaxDoorPayload);
  reader.Feed(bytes);
  watch::ScreenState state;
  while (auto frame = reader.Next()) {
    if (frame->type == watch::Type::kScreen || frame->type == watch::Type::kUpdate) {
      const watch::ScreenState before = state;
      if (!watch::ApplyScreenFrame(state, *frame)) {
        Check(state == before, "a refused screen frame changed the screen");
      }
      Check(state.cursor_row >= 1 && state.cursor_row <= 25 && state.cursor_col >= 1 &&
                state.cursor_col <= 80,
            "a screen frame put the cursor off the screen");
    } else if (frame->type == watch::Type::kHello) {
      watch::DecodeHello(frame->payload);
    }
  }
}

// The door's console with its watch socket, made once for the whole run.
struct WatchedConsole {
  std::unique_ptr<platform::LocalConsole> console = platform::MakeHeadlessConsole();
  platform::WatchServer* watchers = nullptr;
  WatchedConsole() {
    auto server = platform::WatchServer::Open(1);
    watchers = server.get();
    console->AttachFrontEnd(std::move(server));
  }
};

inline WatchedConsole& Watched() {
  static WatchedConsole watched;
  return watched;
}

// One input; throws InvariantBroken when a check fails.
inline void RunOne(const uint8_t* data, size_t size) {
  varnok_fuzz::FuzzInput in(data, size);
  const uint8_t text = in.Byte();
  const std::vector<std::string> pieces = in.Files();
  std::string all;
  for (const auto& piece : pieces) all += piece;
  ReadAsDoorFrames(all);

  platform::LocalConsole& console = *Watched().console;
  platform::WatchServer* const watchers = Watched().watchers;
  Check(watchers != nullptr, "the door has no watch socket");
  while (!console.ReadKey().empty()) {
  }

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return;
  watchers->AdoptConnection(pair[0]);
  for (size_t i = 0; i < pieces.size(); ++i) {
    SendAll(pair[1], pieces[i]);
    Serve(console);
    console.screen().Write(std::string(1, static_cast<char>('A' + (text + i) % 26)));
  }
  shutdown(pair[1], SHUT_WR);
  Serve(console);
  Check(console.QueuedKeys() <= platform::LocalConsole::kKeyQueueLimit,
        "more keys queued than the keyboard holds");
  for (std::string key = console.ReadKey(); !key.empty(); key = console.ReadKey()) {
    Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "a key that is no DOS key");
    Check(console.LastKeySource() != 0, "a watcher's key not marked as the watcher's");
  }
  bool failed = false;
  const auto sent = Received(pair[1], failed);
  Check(!failed, "the door sent something that is no frame of its own");
  Check(!sent.empty() && sent[0].type == watch::Type::kHello, "the door did not say hello first");
  close(pair[1]);
  Serve(console);

  // A fresh watcher is served as always.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return;
  watchers->AdoptConnection(pair[0]);
  SendAll(pair[1], watch::EncodeAttach());
  Serve(console);
  const auto frames = Received(pair[1], failed);
  watch::ScreenState state;
  bool screen = false;
  for (const auto& frame : frames) {
    if (frame.type == watch::Type::kScreen) screen = watch::ApplyScreenFrame(state, frame);
  }
  Check(screen, "a fresh watcher did not get the screen");
  Check(state == watch::StateOf(console.screen()), "a fresh watcher got another screen");
  SendAll(pair[1], watch::EncodeEmpty(watch::Type::kDetach));
  Serve(console);
  close(pair[1]);
  Serve(console);
  Check(watchers->WatcherCount() == 0, "a watcher that left is still attached");
}

}  // namespace varnok_fuzz::watch_target
