#include "platform/line/caller_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/line/descriptor_line.h"
#include "platform/line/inherited_line.h"
#include "platform/line/stdio_line.h"
#include "platform/os/clock.h"
#include "platform/os/signals.h"

namespace {

class FdLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallSignalHandlers();
    platform::ResetHangupForTests();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    line = platform::MakeFdLine(fds[0], fds[0]);
    int status = 0;
    line->Open(1, status, true);
    EXPECT_EQ(status, 6484);
  }
  void TearDown() override {
    line.reset();
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    platform::ResetHangupForTests();
  }
  // What the caller has been sent, what the line keeps back included.
  std::string ReadPeer() {
    line->Flush();
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) out.append(buf, n);
    return out;
  }
  int fds[2] = {-1, -1};
  std::unique_ptr<platform::CallerLine> line;
};

TEST_F(FdLineTest, BytesBothWaysWithoutBlocking) {
  EXPECT_TRUE(line->IsOpen());
  EXPECT_FALSE(line->CharWaiting());
  EXPECT_EQ(line->ReadChar(), 0);
  ASSERT_EQ(write(fds[1], "ab\xff", 3), 3);
  EXPECT_TRUE(line->CharWaiting());
  EXPECT_EQ(line->ReadChar(), 'a');
  EXPECT_EQ(line->ReadChar(), 'b');
  EXPECT_EQ(line->ReadChar(), 0xff);
  EXPECT_EQ(line->ReadChar(), 0);
  line->SendText("hello\r\n");
  EXPECT_EQ(ReadPeer(), "hello\r\n");
  ASSERT_EQ(write(fds[1], "junk", 4), 4);
  line->PurgeInput();
  EXPECT_FALSE(line->CharWaiting());
  EXPECT_FALSE(line->CarrierLost());
  EXPECT_EQ(line->InputFd(), fds[0]);
}

// The pieces of one screen change go out together, as one write (one packet to a telnet
// caller, not one per piece), when the door flushes before it waits; a large output does
// not wait for that.
TEST(LineOutputTest, PiecesGoOutAsOneWriteAtTheFlushAndLargeOutputAtOnce) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);  // a record per write
  auto line = platform::MakeFdLine(pair[0], pair[0]);
  int status = 0;
  line->Open(1, status, true);
  const auto records = [&] {
    std::vector<std::string> got;
    char buf[16384];
    ssize_t n;
    while ((n = recv(pair[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) got.emplace_back(buf, n);
    return got;
  };
  line->SendText("\x1b[22;41f");
  line->SendText("x");
  line->SendText("\x1b[0m");
  EXPECT_TRUE(records().empty());
  line->Flush();
  EXPECT_EQ(records(), std::vector<std::string>{"\x1b[22;41fx\x1b[0m"});
  line->Flush();
  EXPECT_TRUE(records().empty());  // nothing twice

  const std::string screen(6000, '#');
  line->SendText(screen);  // more than is ever kept back
  EXPECT_EQ(records(), std::vector<std::string>{screen});
  line->SendText("bye");
  line->Close();  // closing sends what is left
  EXPECT_EQ(records(), std::vector<std::string>{"bye"});
  close(pair[0]);
  close(pair[1]);
}

// A caller who sends without pause never lets the input buffer run empty: it must still
// stay small (the door read 50 MiB of it into 53 MB once).
TEST_F(FdLineTest, AFloodOfInputKeepsTheBufferSmall) {
  const auto* descriptor = dynamic_cast<const platform::DescriptorLine*>(line.get());
  ASSERT_NE(descriptor, nullptr);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string chunk(64 * 1024, 'x');
  size_t sent = 0, taken = 0, most = 0;
  while (taken < (20u << 20)) {
    for (;;) {  // as much as the socket takes
      const ssize_t n = write(fds[1], chunk.data(), chunk.size());
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // The door takes a byte a pass, and the line reads ahead before every pass.
    for (int i = 0; i < 4096 && line->CharWaiting(); ++i) {
      ASSERT_EQ(line->ReadChar(), 'x');
      ++taken;
    }
    most = std::max(most, descriptor->BufferCapacity());
  }
  EXPECT_LE(most, 256u * 1024) << "after " << taken << " bytes";
}

// The caller reads nothing: a send waits for room only up to the output deadline, then
// gives up, tells the door once, and every later send gives up at once.
TEST_F(FdLineTest, ASendToACallerWhoStopsReadingEndsAtTheDeadline) {
  platform::FakeClock clock({2026, 12, 22, 15, 0, 0, 0});
  int stalls = 0;
  line->RegisterStallHandler([&stalls] { ++stalls; });
  line->SetOutputDeadline(&clock, 181000);
  const std::string screen(4 << 20, 'x');  // more than any socket buffer holds
  line->SendText(screen);
  EXPECT_EQ(clock.MonotonicMs(), 181000);
  EXPECT_EQ(stalls, 1);
  EXPECT_TRUE(dynamic_cast<const platform::DescriptorLine&>(*line).OutputStalled());
  EXPECT_FALSE(line->CarrierLost());  // the caller is still there, only not reading
  line->SendText(screen);
  EXPECT_EQ(clock.MonotonicMs(), 181000);
  EXPECT_EQ(stalls, 1);
}

// A host that passes the caller's raw telnet stream on: the door sees only the data, and
// its own 255 goes out doubled.
TEST_F(FdLineTest, ATelnetLineDecodesInputAndEscapesOutput) {
  using namespace std::string_literals;
  line->UseTelnet();
  const std::string in =
      "\xff\xfd\x01\xff\xfb\x1f"              // DO ECHO, WILL NAWS
      "a\r\0"                                 // Enter as CR NUL
      "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"  // NAWS 80 x 25
      "b\xff\xff\r\n"s;                       // IAC IAC, CR LF
  ASSERT_EQ(write(fds[1], in.data(), in.size()), static_cast<ssize_t>(in.size()));
  std::string got;
  while (line->CharWaiting()) got += static_cast<char>(line->ReadChar());
  EXPECT_EQ(got, "a\rb\xff\r");
  line->SendText("x\xffy");
  EXPECT_EQ(ReadPeer(), "x\xff\xffy");
}

// A UTF-8 caller: the door's code page 437 goes out as UTF-8 with its escape sequences as
// they are, and the caller's UTF-8 comes in as code page 437, however the reads cut it.
TEST_F(FdLineTest, AUtf8LineTranslatesBothWays) {
  line->UseUtf8(true);
  line->SendText("\x1b[1;31m\xc9\xcd\xbb\x1b[0m A");
  EXPECT_EQ(ReadPeer(), "\x1b[1;31m\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\x1b[0m A");
  const std::string typed = "\xc3\xa9x\xe2\x95\x94\xf0\x9f\x98\x80y";  // é x ╔ (an emoji) y
  std::string got;
  for (const char c : typed) {
    ASSERT_EQ(write(fds[1], &c, 1), 1);
    while (line->CharWaiting()) got += static_cast<char>(line->ReadChar());
  }
  EXPECT_EQ(got, "\x82x\xc9y");  // é and ╔ in code page 437; no emoji there: dropped
  line->UseUtf8(false);
  line->SendText("\xc9");
  EXPECT_EQ(ReadPeer(), "\xc9");
}

TEST_F(FdLineTest, AClosingTelnetLineReadsTheNulOfTheLastEnter) {
  line->UseTelnet();
  ASSERT_EQ(write(fds[1], "\r", 1), 1);
  EXPECT_EQ(line->ReadChar(), '\r');
  ASSERT_EQ(write(fds[1], "\0", 1), 1);  // the NUL comes after the door took the CR
  ASSERT_EQ(write(fds[1], "k", 1), 1);   // and what follows it is the host's
  line->Close();
  char rest[8];
  EXPECT_EQ(recv(fds[0], rest, sizeof rest, MSG_DONTWAIT), 1);
  EXPECT_EQ(rest[0], 'k');
}

TEST_F(FdLineTest, PeerCloseIsCarrierLossAfterTheLastBytes) {
  int calls = 0;
  line->RegisterCarrierHandler([&] { ++calls; });
  line->EnableCarrierNotification(true);
  ASSERT_EQ(write(fds[1], "Q", 1), 1);
  close(fds[1]);
  fds[1] = -1;
  EXPECT_EQ(line->ReadChar(), 'Q');  // what was sent before the hang-up still arrives
  EXPECT_EQ(line->ReadChar(), 0);
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(line->CarrierLost());
  EXPECT_EQ(calls, 1);  // notified once
}

TEST_F(FdLineTest, WriteToClosedPeerIsCarrierLossNotDeath) {
  signal(SIGPIPE, SIG_DFL);
  platform::InstallSignalHandlers();  // must ignore SIGPIPE again
  shutdown(fds[1], SHUT_RD);
  close(fds[1]);
  fds[1] = -1;
  bool notified = false;
  line->RegisterCarrierHandler([&] { notified = true; });
  line->EnableCarrierNotification(true);
  line->SendText(std::string(100000, 'x'));
  EXPECT_TRUE(notified);
  EXPECT_TRUE(line->CarrierLost());
}

TEST_F(FdLineTest, ClosedSocketPeerRaisesNoSigpipeEvenBeforeHandlersAreSet) {
  signal(SIGPIPE, SIG_DFL);
  close(fds[1]);
  fds[1] = -1;
  line->SendText("still alive?");
  EXPECT_TRUE(line->CarrierLost());
  platform::InstallSignalHandlers();
}

TEST_F(FdLineTest, HandlerMayThrowOutOfACall) {
  line->RegisterCarrierHandler([] { throw 42; });
  line->EnableCarrierNotification(true);
  close(fds[1]);
  fds[1] = -1;
  EXPECT_THROW(line->CharWaiting(), int);
  EXPECT_NO_THROW(line->CharWaiting());  // once only
}

TEST_F(FdLineTest, HangupSignalIsCarrierLoss) {
  EXPECT_FALSE(line->CarrierLost());
  raise(SIGHUP);
  EXPECT_TRUE(platform::HangupReceived());
  EXPECT_TRUE(line->CarrierLost());
  char byte;
  EXPECT_EQ(read(platform::HangupFd(), &byte, 1), 1);  // the wait descriptor is readable
  platform::ResetHangupForTests();
  EXPECT_FALSE(platform::HangupReceived());
}

TEST_F(FdLineTest, TermSignalIsCarrierLossAndClosedLineReportsNone) {
  raise(SIGTERM);
  EXPECT_TRUE(line->CarrierLost());
  line->Close();
  EXPECT_FALSE(line->IsOpen());
  EXPECT_FALSE(line->CarrierLost());
  EXPECT_EQ(line->InputFd(), -1);
}

TEST_F(FdLineTest, HangupWakesABlockedWait) {
  auto clock = platform::MakeSystemClock();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kill(getppid(), SIGHUP);
    _exit(0);
  }
  pollfd fds_to_watch[2] = {{line->InputFd(), POLLIN, 0}, {platform::HangupFd(), POLLIN, 0}};
  const int64_t start = clock->MonotonicMs();
  EXPECT_TRUE(clock->Wait(fds_to_watch, start + 30000));
  EXPECT_TRUE(fds_to_watch[1].revents & POLLIN);
  EXPECT_LT(clock->MonotonicMs() - start, 10000);
  EXPECT_TRUE(line->CarrierLost());
  waitpid(child, nullptr, 0);
}

TEST(FdLineOpenTest, UnusableDescriptorsDoNotAnswerAsADriver) {
  auto line = platform::MakeFdLine(-1, 1);
  int status = 0;
  line->Open(1, status, true);
  EXPECT_NE(status, 6484);
  EXPECT_FALSE(line->IsOpen());
}

// A pseudo-terminal pair, as a Linux BBS runs doors on.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  int master = -1;
  int slave = -1;
};

// Sockets of every kind a BBS may leave open in a door (or the door opens itself), on
// the loopback interface.
struct Sockets {
  Sockets() {
    listening = Tcp();
    sockaddr_in address = Loopback();
    socklen_t length = sizeof address;
    bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listening, 4);
    getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    connected = Tcp();
    connect(connected, reinterpret_cast<sockaddr*>(&address), sizeof address);
    accepted = accept(listening, nullptr, nullptr);
    // A caller who reset the connection before the door looked.
    reset = Tcp();
    connect(reset, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int gone = accept(listening, nullptr, nullptr);
    const linger abort{1, 0};
    setsockopt(gone, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(gone);
    pollfd p{reset, POLLIN, 0};
    poll(&p, 1, 2000);
    unconnected = Tcp();
    udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int pair[2];
    socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair);
    unix_datagram = pair[0];
    unix_datagram_peer = pair[1];
    unix_listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un unix_address{};
    unix_address.sun_family = AF_UNIX;  // an abstract name: nothing left on disk
    std::snprintf(unix_address.sun_path + 1, sizeof unix_address.sun_path - 1, "varnok-test-%d",
                  static_cast<int>(getpid()));
    bind(unix_listening, reinterpret_cast<sockaddr*>(&unix_address), sizeof unix_address);
    listen(unix_listening, 1);
  }
  ~Sockets() {
    for (int fd : {listening, connected, accepted, reset, unconnected, udp, unix_datagram,
                   unix_datagram_peer, unix_listening})
      if (fd >= 0) close(fd);
  }
  static int Tcp() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
  static sockaddr_in Loopback() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  int listening = -1, connected = -1, accepted = -1, reset = -1, unconnected = -1, udp = -1;
  int unix_datagram = -1, unix_datagram_peer = -1, unix_listening = -1;
};

TEST(InheritedLineTest, OnlyAConnectionOpenBothWaysIsACallerLine) {
  int sockets[2], pipe_fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  ASSERT_EQ(pipe(pipe_fds), 0);
  const int file = open("/proc/self/status", O_RDONLY);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  char fifo_dir[] = "/tmp/varnok-fifo-XXXXXX";
  ASSERT_NE(mkdtemp(fifo_dir), nullptr);
  const std::string fifo = std::string(fifo_dir) + "/line";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fifo_both = open(fifo.c_str(), O_RDWR);
  const int fifo_read = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int peer_gone[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, peer_gone), 0);
  close(peer_gone[1]);
  const Sockets s;
  int closed = dup(file);  // a number no descriptor has (made last: nothing reuses it)
  close(closed);
  struct Case {
    const char* what;
    int fd;
    bool usable;
  };
  const Case cases[] = {{"socket", sockets[0], true},
                        {"pseudo-terminal", slave, true},
                        {"read end of a pipe", pipe_fds[0], false},
                        {"plain file", file, false},
                        {"closed", closed, false},
                        {"negative", -1, false},
                        {"FIFO open both ways", fifo_both, true},
                        {"FIFO open for reading", fifo_read, false},
                        {"connected TCP socket", s.connected, true},
                        {"accepted TCP socket", s.accepted, true},
                        {"TCP connection the caller reset", s.reset, true},
                        {"Unix socket whose peer has gone", peer_gone[0], true},
                        {"listening TCP socket", s.listening, false},
                        {"unconnected TCP socket", s.unconnected, false},
                        {"UDP socket", s.udp, false},
                        {"Unix datagram socket", s.unix_datagram, false},
                        {"listening Unix socket", s.unix_listening, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::InheritedLineProblem(c.fd).empty(), c.usable)
        << c.what << ": " << platform::InheritedLineProblem(c.fd);
  }
  EXPECT_EQ(platform::InheritedLineProblem(s.listening), "a listening socket, not a connection");
  auto line = platform::MakeInheritedLine(sockets[0]);
  int status = 0;
  line->Open(0, status, false);
  EXPECT_TRUE(line->IsOpen());
  line->Close();
  EXPECT_NE(fcntl(sockets[0], F_GETFD), -1);  // the host's descriptor stays open
  for (int fd : {sockets[0], sockets[1], pipe_fds[0], pipe_fds[1], file, master, slave, fifo_both,
                 fifo_read, peer_gone[0]})
    close(fd);
  unlink(fifo.c_str());
  rmdir(fifo_dir);
}

TEST(PtyLineTest, ClosingTheMasterIsHangUp) {
  platform::ResetHangupForTests();
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  auto line = platform::MakeStdioLineOn(pty.slave, pty.slave);
  int status = 0;
  line->Open(1, status, true);
  EXPECT_EQ(status, 6484);
  ASSERT_EQ(write(pty.master, "z", 1), 1);
  pollfd p{pty.slave, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_EQ(line->ReadChar(), 'z');
  EXPECT_FALSE(line->CarrierLost());
  close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(line->CarrierLost());
}

TEST(PtyLineTest, RawWhileOpenAndRestoredOnClose) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO);  // a fresh pty is cooked
  {
    auto line = platform::MakeStdioLineOn(pty.slave, pty.slave);
    int status = 0;
    line->Open(1, status, true);
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | ISTRIP | IXON));
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Bytes pass untouched: CR stays CR, bit 7 stays, ^C is a byte.
    ASSERT_EQ(write(pty.master, "\r\xe9\x03", 3), 3);
    pollfd p{pty.slave, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_EQ(line->ReadChar(), '\r');
    EXPECT_EQ(line->ReadChar(), 0xe9);
    EXPECT_EQ(line->ReadChar(), 0x03);
    line->SendText("a\nb");
    line->Flush();
    char buf[8] = {};
    pollfd m{pty.master, POLLIN, 0};
    ASSERT_EQ(poll(&m, 1, 2000), 1);
    ASSERT_EQ(read(pty.master, buf, sizeof buf), 3);
    EXPECT_EQ(std::string(buf, 3), "a\nb");  // no LF to CR LF
    line->Close();
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    line->Open(1, status, true);  // opened again: raw again, restored by the destructor
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// What the master side of a pseudo-terminal has been sent, waiting up to a second for the
// first bytes.
std::string ReadMaster(int master) {
  std::string out;
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, 1000) <= 0) return out;
  char buf[256];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) {
    out.append(buf, static_cast<size_t>(n));
    if (poll(&p, 1, 50) <= 0) break;
  }
  return out;
}

// The mode a BBS leaves its node terminal in when it runs a door (Mystic turns its raw
// mode off first): echo, line editing, LF to CR LF on output.
void MakeCooked(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  t.c_iflag |= ICRNL | IXON;
  t.c_oflag |= OPOST | ONLCR;
  t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  tcsetattr(fd, TCSANOW, &t);
}

// The output kept back at the end (the farewell) goes out while the terminal is still
// raw: the caller receives CR LF, not the CR CR LF a cooked terminal makes of it.
TEST(PtyLineTest, TheLastOutputGoesOutBeforeTheModeIsRestored) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  MakeCooked(pty.slave);
  auto line = platform::MakeStdioLineOn(pty.slave, pty.slave);
  int status = 0;
  line->Open(1, status, true);
  line->SendText("Thank you\r\nPlease wait\r\n");  // kept back: no wait came after it
  line->Close();
  EXPECT_EQ(ReadMaster(pty.master), "Thank you\r\nPlease wait\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(after.c_oflag & ONLCR);  // and the BBS's mode is back
  EXPECT_TRUE(after.c_lflag & ICANON);
}

// Telnet's two directions, switched apart, on a node terminal kept cooked as Mystic keeps
// it (the door makes it raw while the line is open). Mystic has decoded the caller's
// telnet (IAC IAC arrives as one 255) but passes the door's bytes on as they are: only
// the output may be telnet. Decoding the input as well eats the key after a 255; no
// telnet at all sends the door's 255 bare, and the caller's client eats the byte after.
struct TelnetSwitchCase {
  const char* name;
  bool decode_input, escape_output;
  const char* door_reads;    // after the caller typed 255 and A
  const char* caller_reads;  // after the door sent x 255 y
};

class TelnetSwitches : public ::testing::TestWithParam<TelnetSwitchCase> {};

TEST_P(TelnetSwitches, OnTheNodesTerminal) {
  const TelnetSwitchCase& c = GetParam();
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  MakeCooked(pty.slave);
  ASSERT_EQ(platform::InheritedLineProblem(pty.slave), "");  // DOOR32.SYS handle 0
  auto line = platform::MakeInheritedLine(pty.slave);
  int status = 0;
  line->Open(1, status, true);
  if (c.decode_input) line->DecodeTelnetInput();
  if (c.escape_output) line->EscapeTelnetOutput();
  ASSERT_EQ(write(pty.master,
                  "\xff"
                  "A",
                  2),
            2);
  pollfd p{pty.slave, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  std::string got;
  while (line->CharWaiting()) got += static_cast<char>(line->ReadChar());
  EXPECT_EQ(got, c.door_reads);
  line->SendText("x\xffy");
  line->Flush();
  EXPECT_EQ(ReadMaster(pty.master), c.caller_reads);
  line->Close();
}

INSTANTIATE_TEST_SUITE_P(Mystic, TelnetSwitches,
                         ::testing::Values(TelnetSwitchCase{"OutputOnly", false, true,
                                                            "\xff"
                                                            "A",
                                                            "x\xff\xffy"},
                                           TelnetSwitchCase{"BothWays", true, true, "",
                                                            "x\xff\xffy"},
                                           TelnetSwitchCase{"None", false, false,
                                                            "\xff"
                                                            "A",
                                                            "x\xffy"}),
                         [](const ::testing::TestParamInfo<TelnetSwitchCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PtyLineTest, ModeRestoredWhenTheProgramExitsWithoutClosing) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  std::fflush(nullptr);  // the child's exit flushes stdio: nothing twice
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto line = platform::MakeStdioLineOn(pty.slave, pty.slave);
    int status = 0;
    line->Open(1, status, true);
    termios raw{};
    tcgetattr(pty.slave, &raw);
    line.release();  // never closed, never destroyed
    std::exit((raw.c_lflag & ECHO) ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "raw while open";
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST(SerialLineTest, MissingDeviceLeavesTheLineClosedAndLost) {
  setenv("VARNOK_COM2", "/nonexistent/ttyS9", 1);
  auto line = platform::MakeSerialLine();
  int irq = 3;
  line->Open(2, irq, false);
  EXPECT_FALSE(line->IsOpen());
  EXPECT_TRUE(line->CarrierLost());
  unsetenv("VARNOK_COM2");
}

TEST(SerialLineTest, DeviceFromTheEnvironment) {
  platform::ResetHangupForTests();
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  setenv("VARNOK_COM1", ptsname(pty.master), 1);
  auto line = platform::MakeSerialLine();
  int irq = 4;
  line->Open(1, irq, false);
  unsetenv("VARNOK_COM1");
  ASSERT_TRUE(line->IsOpen());
  EXPECT_FALSE(line->CarrierLost());  // a pty has no modem lines: DCD is not watched
  line->SendText("OK");
  line->Flush();
  char buf[4] = {};
  pollfd m{pty.master, POLLIN, 0};
  ASSERT_EQ(poll(&m, 1, 2000), 1);
  EXPECT_EQ(read(pty.master, buf, sizeof buf), 2);
  line->Close();
  EXPECT_FALSE(line->IsOpen());
}

}  // namespace
