#include "support/door_process.h"

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/program_command.h"

namespace testing_support {

namespace {

// The mode Synchronet leaves a native door's pseudo-terminal in: echo, line editing, CR
// to LF on input, signal keys live, LF to CR LF on output.
termios CookedMode() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_lflag = ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VERASE] = 127;
  t.c_cc[VKILL] = 21;
  t.c_cc[VEOF] = 4;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VMIN] = 1;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

// A descriptor moved out of the way of 0..5, so that dup2 into place cannot close it.
int Lift(int fd) {
  return fd < 0 ? -1 : fcntl(fd, F_DUPFD, 10);
}

// A TCP socket listening on a free port of 127.0.0.1 (close-on-exec); `address` is
// where it listens.
int ListenOnLoopback(sockaddr_in& address) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("tcp listener");
  return listener;
}

// A connected TCP pair on the loopback interface: the caller's end and the door's.
void TcpPair(int& caller, int& door) {
  sockaddr_in address{};
  const int listener = ListenOnLoopback(address);
  caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (caller < 0 || connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("tcp connect");
  door = accept(listener, nullptr, nullptr);
  close(listener);
  if (door < 0) throw std::runtime_error("tcp accept");
  const int one = 1;
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(door, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A socket of the kind asked for; -1 for none.
int MakeOddSocket(OddSocket kind) {
  switch (kind) {
    case OddSocket::kNone:
      return -1;
    case OddSocket::kUnconnectedTcp:
      return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    case OddSocket::kUdp:
      return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    case OddSocket::kListeningTcp: {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
          listen(fd, 1) != 0)
        throw std::runtime_error("tcp listener");
      return fd;
    }
  }
  return -1;
}

// An answer to a cursor-position request as a telnet client may send it, commands
// around and inside it: WILL TTYPE, NOP after the ESC, a NAWS after the row, DO SGA.
std::string WithTelnetCommands(const std::string& reply) {
  std::string out = "\xff\xfb\x18";
  for (const char c : reply) {
    out += c;
    if (c == '\x1b') out += "\xff\xf1";
    if (c == ';') out += std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9);
  }
  return out + "\xff\xfd\x03";
}

// Keys as a telnet client without BINARY sends them.
std::string AsTelnetKeys(const std::string& keys) {
  std::string out;
  for (const char c : keys) {
    out += c;
    if (c == '\r') out += '\0';
    if (c == '\xff') out += '\xff';
  }
  return out;
}

}  // namespace

int64_t MonotonicNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  fs::create_directories((path_ / name).parent_path());
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

DoorProcess::DoorProcess(const DoorOptions& options) : telnet_caller_(options.telnet_caller) {
  if (options.utf8_terminal) terminal.SetCharset(CallerTerminal::Charset::kUtf8);
  int parent_side = -1;
  int child_side = -1;
  const bool inherited =
      options.line == LineKind::kInheritedTcp || options.line == LineKind::kInheritedUnix;
  int terminal_side = -1;  // the BBS's terminal's slave (bbs_terminal)
  if (options.bbs_terminal) {
    termios mode = CookedMode();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&bbs_terminal_, &terminal_side, nullptr, &mode, &size) != 0)
      throw std::runtime_error("openpty");
    fcntl(bbs_terminal_, F_SETFD, FD_CLOEXEC);
  }
  int listener = -1;  // kBbsPort
  std::string port;
  if (options.line == LineKind::kBbsPort) {
    sockaddr_in address{};
    listener = ListenOnLoopback(address);
    port = std::to_string(ntohs(address.sin_port));
    if (options.port_refuses) {
      close(listener);
      listener = -1;
    }
  } else if (options.line == LineKind::kInheritedTcp) {
    TcpPair(parent_side, child_side);
  } else if (options.line == LineKind::kPty) {
    termios mode = CookedMode();
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    if (openpty(&parent_side, &child_side, nullptr, &mode, &size) != 0)
      throw std::runtime_error("openpty");
  } else {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
    parent_side = fds[0];
    child_side = fds[1];
    if (options.small_line_buffers) {
      const int bytes = 1;  // raised to the kernel's minimum
      setsockopt(child_side, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
      setsockopt(parent_side, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
  }
  fcntl(parent_side, F_SETFD, FD_CLOEXEC);
  if (inherited) {
    bbs_fd_ = fcntl(child_side, F_DUPFD_CLOEXEC, 10);  // the BBS keeps the connection
    if (bbs_fd_ < 0) throw std::runtime_error("dup");
  }
  const int odd_socket = inherited ? MakeOddSocket(options.odd_socket) : -1;
  int clock_pipe[2] = {-1, -1};
  if (options.clock_control && pipe2(clock_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (options.capture_stderr) {
    stderr_fd_ = memfd_create("varn10-stderr", MFD_CLOEXEC);
    if (stderr_fd_ < 0) throw std::runtime_error("memfd_create");
  }

  // Everything the child needs is prepared before fork: it only calls what is safe there.
  std::map<std::string, std::string> set = options.env;
  if (options.clock_control) set["VARNOK_TEST_CLOCK_FD"] = "3";
  ChildEnvironment env = EnvironmentWith(set, {"VARNOK_TEST_CLOCK_FD"});
  std::vector<char*> envp = env.Envp();
  std::vector<std::string> words = options.args;
  for (std::string& w : words) {
    if (const size_t at = w.find("{srvPort}"); at != std::string::npos) w.replace(at, 9, port);
  }
  ProgramCommand command = CommandFor(options.program, "varn10", words);
  std::vector<char*> argv = command.Argv();
  const std::string directory = options.directory.string();
  const bool pty = options.line == LineKind::kPty;

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // The door's own session. On a pseudo-terminal its slave becomes the controlling
    // terminal, as a BBS arranges it; on a socket pair there is none, so the door's local
    // console stays headless and never takes over the terminal the tests run in.
    setsid();
    if (pty) ioctl(child_side, TIOCSCTTY, 0);
    if (terminal_side >= 0) ioctl(terminal_side, TIOCSCTTY, 0);
    const int line = Lift(child_side);
    const int odd = Lift(odd_socket);
    const int clock_in = Lift(clock_pipe[0]);
    const int terminal = Lift(terminal_side);
    const int err = options.capture_stderr ? Lift(stderr_fd_)
                    : terminal >= 0        ? Lift(terminal)
                    : pty                  ? Lift(child_side)
                                           : open("/dev/null", O_WRONLY);
    const int err_lifted = Lift(err);
    const int null_in = open("/dev/null", O_RDWR);
    const bool no_stdio = inherited || options.line == LineKind::kBbsPort;
    const int stdio = terminal >= 0 ? terminal : no_stdio ? Lift(null_in) : line;
    dup2(stdio, 0);
    dup2(stdio, 1);
    dup2(err_lifted, 2);
    if (clock_in >= 0) dup2(clock_in, 3);
    if (inherited) dup2(line, kInheritedFd);
    if (odd >= 0) dup2(odd, kOddSocketFd);
    // No other test door's line may stay open in this one: a hang-up of that door would
    // go unseen.
    close_range(odd >= 0        ? kOddSocketFd + 1
                : inherited     ? kInheritedFd + 1
                : clock_in >= 0 ? 4
                                : 3,
                ~0U, 0);
    if (inherited && clock_in < 0) close(3);
    if (inherited) close(4);
    if (options.run_as != static_cast<uid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(options.run_as) != 0 || setuid(options.run_as) != 0))
      _exit(126);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execve(command.file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (child_side >= 0) close(child_side);
  if (odd_socket >= 0) close(odd_socket);
  if (terminal_side >= 0) close(terminal_side);
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  fd_ = parent_side;
  if (listener >= 0) {
    // The door connects as it starts; one that ends first, or does not connect, leaves
    // the test without a line.
    pollfd p[2] = {{listener, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    if (poll(p, pidfd_ >= 0 ? 2 : 1, 10000) > 0 && p[0].revents != 0)
      fd_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
  }
  if (options.clock_control) {
    close(clock_pipe[0]);
    clock_fd_ = clock_pipe[1];
  }
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {fd_, clock_fd_, stderr_fd_, bbs_fd_, bbs_terminal_, pidfd_})
    if (fd >= 0) close(fd);
}

void DoorProcess::AdvanceClock(int64_t ms) {
  const std::string line = "+" + std::to_string(ms) + "\n";
  if (clock_fd_ >= 0 && write(clock_fd_, line.data(), line.size()) < 0) {
    close(clock_fd_);
    clock_fd_ = -1;
  }
}

void DoorProcess::Take(const std::string& bytes) {
  transcript += bytes;
  terminal.Feed(bytes);
  const std::string replies = terminal.TakeReplies();
  if (!replies.empty()) SendRaw(telnet_caller_ ? WithTelnetCommands(replies) : replies);
}

void DoorProcess::Type(const std::string& keys) {
  SendRaw(telnet_caller_ ? AsTelnetKeys(keys) : keys);
}

void DoorProcess::SendRaw(const std::string& keys) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < keys.size()) {
    const ssize_t n = send(fd_, keys.data() + sent, keys.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t w = write(fd_, keys.data() + sent, keys.size() - sent);
      if (w <= 0) return;
      sent += static_cast<size_t>(w);
      continue;
    }
    if (n <= 0) return;  // the door has gone; the waits report it
    sent += static_cast<size_t>(n);
  }
}

void DoorProcess::HangUp() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void DoorProcess::ResetConnection() {
  if (fd_ < 0) return;
  const linger reset{1, 0};
  setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  HangUp();
}

int DoorProcess::UnreadByTheDoor() const {
  int bytes = 0;
  if (bbs_fd_ < 0 || ioctl(bbs_fd_, FIONREAD, &bytes) != 0) return -1;
  return bytes;
}

std::string DoorProcess::BbsTerminalOutput() {
  for (;;) {
    pollfd p{bbs_terminal_, POLLIN, 0};
    if (bbs_terminal_ < 0 || poll(&p, 1, 0) <= 0) break;
    char buf[4096];
    const ssize_t n = read(bbs_terminal_, buf, sizeof buf);
    if (n <= 0) break;
    bbs_terminal_output_.append(buf, static_cast<size_t>(n));
  }
  return bbs_terminal_output_;
}

void DoorProcess::Resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (fd_ >= 0) ioctl(fd_, TIOCSWINSZ, &size);
}

void DoorProcess::Signal(int signal_number) {
  if (pid_ > 0) kill(pid_, signal_number);
}

int DoorProcess::WaitForExit(int timeout_ms) {
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  // Until the door closes the line or, where the BBS keeps the connection open, until
  // the process has ended.
  while (fd_ >= 0 && !ended_ && MonotonicNowMs() < deadline) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    if (poll(p, pidfd_ >= 0 ? 2 : 1, static_cast<int>(deadline - MonotonicNowMs())) <= 0) continue;
    if (p[0].revents != 0) PumpOnce(0);
    if (pidfd_ >= 0 && p[1].revents != 0) {
      Drain();
      break;
    }
  }
  // The line is closed at the very end; the process follows at once.
  return Reap(static_cast<int>(std::max<int64_t>(0, deadline - MonotonicNowMs())));
}

int ReapChild(pid_t& pid, int timeout_ms) {
  if (pid < 0) return -1;
  const int64_t deadline = MonotonicNowMs() + timeout_ms;
  // The wait blocks on a pidfd, readable once the child has ended.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int code = -1;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    const int64_t left = deadline - MonotonicNowMs();
    if (left <= 0) break;
    pollfd p{pidfd, POLLIN, 0};
    // Without a pidfd (an old kernel) nothing can be waited on: a short pause between looks.
    if (pidfd < 0)
      poll(nullptr, 0, 2);
    else
      poll(&p, 1, static_cast<int>(left));
  }
  if (pidfd >= 0) close(pidfd);
  return code;
}

int DoorProcess::Reap(int timeout_ms) {
  return ReapChild(pid_, timeout_ms);
}

int DoorProcess::UnreadBytes() const {
  int bytes = 0;
  if (fd_ < 0 || ioctl(fd_, FIONREAD, &bytes) != 0) return -1;
  return bytes;
}

std::string ReadFromStart(int fd) {
  std::string out;
  if (fd < 0) return out;
  char buf[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

std::string DoorProcess::StandardError() const {
  return ReadFromStart(stderr_fd_);
}

int64_t DoorProcess::CpuMicros() const {
  clockid_t id;
  if (pid_ <= 0 || clock_getcpuclockid(pid_, &id) != 0) return -1;
  timespec ts{};
  if (clock_gettime(id, &ts) != 0) return -1;
  return int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t DoorProcess::ResidentKiB() const {
  if (pid_ <= 0) return -1;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
  return -1;
}

bool RunnableBy(uid_t uid, const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(2);
    _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
