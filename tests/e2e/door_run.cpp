#include "door_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

GameDir::GameDir() {
  std::string pattern = (fs::temp_directory_path() / "varnok-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

GameDir::~GameDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void GameDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string GameDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DoorSysText() {
  std::vector<std::string> lines = {
      "COM1:", "38400", "8",           "1",           "38400",       "Y",        "N",
      "N",     "N",     "Test Caller", "Springfield", "555-0100",    "555-0101", "SECRET",
      "100",   "5",     "12/21/26",    "3600",        "60",          "GR",       "23",
      "Y",     "1,2,3", "1",           "12/31/99",    "7",           "Z",        "0",
      "0",     "0",     "1000",        "C:\\BBS\\UP", "C:\\BBS\\DL", "Sys Op",   "Test",
      "00:00", "Y",     "Y",           "N",           "7",           "0",        "Test BBS",
      "14:55", "14:55", "32768",       "0",           "0",           "0",        "None",
      "0",     "0"};
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string ConfigText(const std::string& game_fields) {
  return "DOOR.SYS\r\nTest BBS\r\nSys\r\nOp\r\n" + game_fields + "\r\n";
}

DoorRun::DoorRun(const fs::path& dir, const std::string& args,
                 const std::map<std::string, std::string>& env, bool clock_control) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) throw std::runtime_error("socketpair");
  int clock_pipe[2] = {-1, -1};
  if (clock_control && pipe(clock_pipe) != 0) throw std::runtime_error("pipe");
  const std::string program = std::string(VARNOK_BUILD_DIR) + "/varn10";
  std::vector<std::string> words;
  for (size_t start = 0; start < args.size();) {
    const size_t blank = std::min(args.find(' ', start), args.size());
    if (blank > start) words.push_back(args.substr(start, blank - start));
    start = blank + 1;
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // No controlling terminal: the door's local console stays headless and never takes
    // over the terminal the tests run in.
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(fds[1], 0);
    dup2(fds[1], 1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 2);
    close(fds[0]);
    close(fds[1]);
    if (clock_control) {
      // After the socket's descriptors are gone, so that none of them is closed over it.
      close(clock_pipe[1]);
      if (clock_pipe[0] != 3) dup2(clock_pipe[0], 3);
      setenv("VARNOK_TEST_CLOCK_FD", "3", 1);
    }
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("varn10"));
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  fd_ = fds[0];
  if (clock_control) {
    close(clock_pipe[0]);
    clock_fd_ = clock_pipe[1];
  }
}

DoorRun::~DoorRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  if (clock_fd_ >= 0) close(clock_fd_);
}

void DoorRun::AdvanceClock(int64_t ms) {
  const std::string line = "+" + std::to_string(ms) + "\n";
  if (clock_fd_ >= 0 && write(clock_fd_, line.data(), line.size()) < 0) clock_fd_ = -1;
}

bool DoorRun::PumpOnce(int timeout_ms) {
  if (ended_) return false;
  pollfd p{fd_, POLLIN, 0};
  const int n = poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
  if (n <= 0) return true;
  char buf[8192];
  const ssize_t got = read(fd_, buf, sizeof buf);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  const std::string bytes(buf, static_cast<size_t>(got));
  transcript += bytes;
  terminal.Feed(bytes);
  const std::string replies = terminal.TakeReplies();
  if (!replies.empty()) Type(replies);
  return true;
}

bool DoorRun::WaitFor(const std::function<bool(const testing_support::CallerTerminal&)>& done,
                      int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  for (;;) {
    if (done(terminal)) return true;
    const int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    if (!PumpOnce(static_cast<int>(left))) return done(terminal);
  }
}

bool DoorRun::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&](const testing_support::CallerTerminal& t) { return t.Contains(text); },
                 timeout_ms);
}

void DoorRun::Type(const std::string& keys) {
  size_t sent = 0;
  while (sent < keys.size()) {
    const ssize_t n = write(fd_, keys.data() + sent, keys.size() - sent);
    if (n <= 0) return;  // the door has gone; the waits report it
    sent += static_cast<size_t>(n);
  }
}

int DoorRun::WaitForExit(int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (!ended_ && NowMs() < deadline) PumpOnce(static_cast<int>(deadline - NowMs()));
  // The line is closed at the very end; the process follows at once.
  while (NowMs() < deadline) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    poll(nullptr, 0, 10);
  }
  return -1;
}

}  // namespace e2e
