// The door's watch socket: where it is and who may use it, stale and live sockets, and
// watchers that send what they may not, which are dropped while the others go on.
#include "platform/watch/watch_server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/local_console.h"

namespace {

namespace fs = std::filesystem;
namespace watch = platform::watch;
using platform::WatchServer;
using watch::Type;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A door's directory of its own, entered for the test.
class WatchServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "varnok-watch-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  fs::path old_;
};

int Connect(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A watcher's end, read while the test serves the console in between.
class Client {
 public:
  explicit Client(const std::string& path = ".varnwatch/node1.sock") : fd_(Connect(path)) {}
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Reads what has arrived; false once the door has closed the connection.
  bool Pump() {
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return true;
      char buf[8192];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      while (auto frame = reader_.Next()) frames.push_back(std::move(*frame));
    }
  }
  std::vector<watch::Frame> frames;

 private:
  int fd_;
  watch::FrameReader reader_{watch::kMaxDoorPayload};
};

// Serves the console's watchers until `done` holds (or 5 s pass): the door's waits, in
// short.
template <typename Done>
bool ServeUntil(platform::LocalConsole& console, Done done) {
  const int64_t end = NowMs() + 5000;
  while (!done()) {
    if (NowMs() > end) return false;
    console.Present();
    std::vector<pollfd> fds;
    console.AddWaitFds(fds);
    if (poll(fds.data(), fds.size(), 10) > 0) console.ServeWait(fds);
  }
  return true;
}

bool Has(const Client& c, Type type) {
  for (const auto& f : c.frames)
    if (f.type == type) return true;
  return false;
}

TEST_F(WatchServerTest, TheSocketIsTheDoorUsersAloneAndGoesWithTheDoor) {
  std::string why;
  auto server = WatchServer::Open(7, &why);
  ASSERT_TRUE(server) << why;
  EXPECT_EQ(server->path(), (dir_ / ".varnwatch" / "node7.sock").string());
  struct stat folder {
  }, sock{};
  ASSERT_EQ(stat(".varnwatch", &folder), 0);
  ASSERT_EQ(stat(".varnwatch/node7.sock", &sock), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(sock.st_mode & 07777, 0600u);
  EXPECT_TRUE(S_ISSOCK(sock.st_mode));
  server.reset();
  EXPECT_FALSE(fs::exists(".varnwatch/node7.sock"));
}

TEST(WatchCredentials, OnlyTheDoorsUserAndRootMayWatch) {
  EXPECT_TRUE(platform::WatcherAllowed(1000, 1000));
  EXPECT_TRUE(platform::WatcherAllowed(0, 1000));
  EXPECT_FALSE(platform::WatcherAllowed(1001, 1000));
  EXPECT_FALSE(platform::WatcherAllowed(65534, 0));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(platform::PeerUid(pair[0]), static_cast<int64_t>(geteuid()));
  close(pair[0]);
  close(pair[1]);
}

// What a killed door leaves: the socket file at the node's name, nobody listening.
void LeaveKilledDoorsSocket() {
  mkdir(".varnwatch", 0700);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, ".varnwatch/node1.sock");
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// The names in the watch folder besides the node's socket and lock.
std::vector<std::string> Leftovers() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".varnwatch")) {
    const std::string name = entry.path().filename().string();
    if (name != "node1.sock" && name != "node1.lock") names.push_back(name);
  }
  return names;
}

TEST_F(WatchServerTest, AKilledDoorsSocketIsReplacedALiveDoorsKept) {
  LeaveKilledDoorsSocket();
  std::string why;
  auto first = WatchServer::Open(1, &why);
  ASSERT_TRUE(first) << why;

  auto second = WatchServer::Open(1, &why);
  EXPECT_FALSE(second);
  EXPECT_NE(why.find("still running"), std::string::npos) << why;
  second.reset();
  Client c;
  EXPECT_TRUE(c.connected());  // the first door's socket is still there
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A door between its bind and its listen while a second door of the node starts, with
// the node's name free or held by a killed door's socket: the second door takes the
// name, and the first neither removes its socket then nor when it ends.
TEST_F(WatchServerTest, ADoorStillStartingNeverRemovesAnothersSocket) {
  for (const bool killed_doors_socket : {false, true}) {
    SCOPED_TRACE(killed_doors_socket ? "a killed door's socket at the name" : "the name free");
    if (killed_doors_socket) LeaveKilledDoorsSocket();
    std::unique_ptr<WatchServer> second;
    std::string why_first, why_second;
    auto first = WatchServer::Open(1, &why_first, [&] {
      // The window held open: the first door is bound and does not listen yet.
      second = WatchServer::Open(1, &why_second);
    });
    ASSERT_TRUE(second) << why_second;
    EXPECT_FALSE(first);
    EXPECT_NE(why_first.find("still running"), std::string::npos) << why_first;
    first.reset();
    {
      Client c;
      EXPECT_TRUE(c.connected());  // the second door's socket answers
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    struct stat sock {};
    ASSERT_EQ(stat(".varnwatch/node1.sock", &sock), 0);
    EXPECT_EQ(sock.st_mode & 07777, 0600u);
    second.reset();
    EXPECT_FALSE(fs::exists(".varnwatch/node1.sock"));
  }
}

struct BadWatcher {
  const char* name;
  std::string bytes;
};

// A watcher that sends what it may not is dropped with a word on why; the door and its
// other watchers go on as if nothing happened.
TEST_F(WatchServerTest, AWatcherSendingWhatItMayNotIsDroppedAlone) {
  auto console = platform::MakeHeadlessConsole();
  console->screen().Write("Varnok");
  auto server = WatchServer::Open(1);
  WatchServer* const watchers = server.get();
  console->AttachFrontEnd(std::move(server));
  ASSERT_NE(watchers, nullptr);

  Client good;
  good.Send(watch::EncodeAttach());
  ASSERT_TRUE(ServeUntil(*console, [&] { return good.Pump() && Has(good, Type::kScreen); }));
  good.Send(watch::EncodeEmpty(Type::kAck));

  const BadWatcher cases[] = {
      {"oversized", std::string("\xff\x00\x11", 3) + std::string(255, 'x')},
      {"unknown type", std::string("\x00\x00\x2a", 3)},
      {"key before attaching", watch::EncodeKey("x")},
      {"key of three bytes", watch::EncodeAttach() + watch::EncodeFrame(Type::kKey, "abc")},
      {"attaching twice", watch::EncodeAttach() + watch::EncodeAttach()},
      {"a door's message", watch::EncodeAttach() + watch::EncodeText(Type::kBye, "bye")},
      {"an ack with a payload", watch::EncodeAttach() + watch::EncodeFrame(Type::kAck, "!")},
  };
  for (const auto& c : cases) {
    Client bad;
    bad.Send(c.bytes);
    bool open = true;
    EXPECT_TRUE(ServeUntil(*console, [&] { return !(open = bad.Pump()); })) << c.name;
    ASSERT_FALSE(bad.frames.empty()) << c.name;
    EXPECT_EQ(bad.frames.back().type, Type::kBye) << c.name;
  }

  // The good watcher is still served: its key reaches the keyboard queue, marked as its,
  // and it sees the next change.
  EXPECT_EQ(watchers->WatcherCount(), 1u);
  good.Send(watch::EncodeKey(std::string("\0D", 2)));  // F10
  ASSERT_TRUE(ServeUntil(*console, [&] { return console->KeyPending(); }));
  EXPECT_EQ(console->ReadKey(), std::string("\0D", 2));
  EXPECT_NE(console->LastKeySource(), 0);
  console->screen().Write(" v1.0");
  good.frames.clear();
  ASSERT_TRUE(ServeUntil(*console, [&] { return good.Pump() && Has(good, Type::kUpdate); }));
}

// The socket opened to everyone by a sysop: the door still refuses other users.
TEST_F(WatchServerTest, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  auto console = platform::MakeHeadlessConsole();
  auto server = WatchServer::Open(1);
  WatchServer* const watchers = server.get();
  console->AttachFrontEnd(std::move(server));
  chmod(".", 0755);
  chmod(".varnwatch", 0755);
  chmod(".varnwatch/node1.sock", 0666);
  const std::string path = (dir_ / ".varnwatch" / "node1.sock").string();
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    Client c(path);
    if (!c.connected()) _exit(4);
    for (int i = 0; i < 500 && c.Pump(); ++i) poll(nullptr, 0, 10);
    _exit(c.frames.size() == 1 && c.frames[0].type == Type::kRefused ? 0 : 5);
  }
  int status = -1;
  ASSERT_TRUE(ServeUntil(*console, [&] { return waitpid(child, &status, WNOHANG) == child; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(watchers->WatcherCount(), 0u);
}

}  // namespace
