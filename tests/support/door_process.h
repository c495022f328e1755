#pragma once
// A real varn10 process with the caller's side of its line in the test's hands: a socket
// pair (the "FD" start of a BBS that hands the door sockets) or a pseudo-terminal left in
// cooked mode and made the door's controlling terminal (how Synchronet starts a native
// door). The test reads the door's output into an independent caller terminal, types,
// hangs up (closes its side), signals the process, and reaps it. Every read polls with a
// deadline, so a door that stops talking fails the test instead of hanging it; the
// destructor kills a door still running.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/caller_terminal.h"
#include "support/terminal_reader.h"

namespace testing_support {

namespace fs = std::filesystem;

enum class LineKind {
  kSocketPair,  // descriptors 0 and 1 are one end of a socket pair; no controlling terminal
  kPty,  // descriptors 0 and 1 are the slave of a cooked pseudo-terminal, its controlling tty
  // DOOR32.SYS: the caller's connection is descriptor kInheritedFd in the door, a TCP
  // socket or a Unix-domain socket, and the BBS keeps its own copy of it open (so the
  // door's end never reads as closed to the caller); standard input and output are
  // /dev/null, as Synchronet leaves them, or the BBS's node terminal (bbs_terminal).
  kInheritedTcp,
  kInheritedUnix,
  // ENiGMA½'s socket doors: the test listens on a TCP port of 127.0.0.1, which replaces
  // "{srvPort}" in the door's arguments, and the door connects to it; standard input and
  // output are /dev/null. The connection the test accepts is the caller's side.
  kBbsPort,
};

// The descriptor an inherited connection has in the door (DOOR32.SYS line 2).
inline constexpr int kInheritedFd = 5;

// Inherited kinds: a socket that is no caller's connection, left open in the door beside
// it at descriptor kOddSocketFd (as a BBS may leak its own sockets into a door), for a
// DOOR32.SYS to name.
enum class OddSocket { kNone, kListeningTcp, kUnconnectedTcp, kUdp };
inline constexpr int kOddSocketFd = 6;

struct DoorOptions {
  fs::path program;                        // the varn10 to run
  fs::path directory;                      // its current directory (the game directory)
  std::vector<std::string> args;           // the command line after the program name
  std::map<std::string, std::string> env;  // set on top of the test's environment
  LineKind line = LineKind::kSocketPair;
  // Standard error: false gives it the caller's line when kPty (as a BBS does), /dev/null
  // otherwise; true collects it apart, for StandardError().
  bool capture_stderr = false;
  // The door's test clock is moved by AdvanceClock (descriptor 3 in the door).
  bool clock_control = false;
  // kSocketPair: the smallest buffers the kernel allows on the line, so that a caller
  // who stops reading soon holds the door's output up.
  bool small_line_buffers = false;
  // Inherited kinds: standard input, output and error are the slave of a pseudo-terminal
  // of the BBS's, which is the door's controlling terminal too (as Maximus NG leaves its
  // door32 doors); BbsTerminalOutput tells what appeared there.
  bool bbs_terminal = false;
  OddSocket odd_socket = OddSocket::kNone;
  // The caller is a telnet client that has not negotiated BINARY: Type sends Enter as
  // CR NUL and 255 as IAC IAC, and the answers to cursor-position requests come with
  // telnet commands around and inside them.
  bool telnet_caller = false;
  // The caller's terminal takes UTF-8 (and answers the door's questions as such a
  // terminal does); code page 437 otherwise.
  bool utf8_terminal = false;
  // kPty: the size of the pseudo-terminal's window (a sysop's terminal for a local run).
  int rows = 25;
  int cols = 80;
  // kBbsPort: the port is closed again before the door starts, so that it refuses.
  bool port_refuses = false;
  // The user the door runs as (the test runs as root), with that number as its group and
  // no other groups; -1: the test's own. A door that cannot become it exits with 126.
  uid_t run_as = static_cast<uid_t>(-1);
};

// A temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "varnok-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  fs::path path_;
};

int64_t MonotonicNowMs();
// All that a file (a memfd a child wrote its output into) holds, from its start; "" for -1.
std::string ReadFromStart(int fd);
// Waits up to `timeout_ms` for child `pid` to end, blocking on its pidfd: its exit code, 128 +
// signal when killed, -1 when it did not end in time. `pid` becomes -1 once it is reaped.
int ReapChild(pid_t& pid, int timeout_ms);
// Whether `uid` may run the program at `path` (the build may lie where only root goes),
// asked by a child that has become that user.
bool RunnableBy(uid_t uid, const std::string& path);

class DoorProcess : public TerminalReader {
 public:
  explicit DoorProcess(const DoorOptions& options);  // throws std::runtime_error
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  pid_t pid() const { return pid_; }
  int caller_fd() const { return fd_; }  // -1 after HangUp

  // WaitFor, WaitForText and Drain read the door's output into the terminal, which
  // answers its cursor-position requests.
  void Type(const std::string& keys);
  void AdvanceClock(int64_t ms);

  // Bytes as they are, without the telnet client's changes (negotiation, say).
  void SendRaw(const std::string& bytes);
  // The caller hangs up: the test's side of the line is closed.
  void HangUp();
  // Inherited TCP: the connection is reset (an RST instead of an orderly close).
  void ResetConnection();
  // Inherited kinds: bytes the caller sent that the door left unread on its side.
  int UnreadByTheDoor() const;
  // bbs_terminal: everything the door wrote on the BBS's terminal.
  std::string BbsTerminalOutput();
  void Signal(int signal_number);
  // kPty: the window resized (the door is told with SIGWINCH).
  void Resize(int rows, int cols);

  // Reads (while the line is still the test's) until the door closes it, then reaps the
  // process. The exit code, 128 + signal when killed, -1 when it did not end in time.
  int WaitForExit(int timeout_ms = 10000);
  // Waits for the process to end without reading the line (a caller who reads nothing).
  int Reap(int timeout_ms = 10000);
  // The bytes the door has sent that the test has not read yet (socket pair).
  int UnreadBytes() const;
  bool Exited() const { return pid_ < 0; }

  // What the door wrote to standard error (capture_stderr), read after it ended.
  std::string StandardError() const;
  // CPU time the door used so far in microseconds (user + system, from /proc).
  int64_t CpuMicros() const;
  // Resident memory in KiB (VmRSS from /proc), -1 when gone.
  int64_t ResidentKiB() const;

  std::string transcript;  // every byte the door sent

 private:
  void Take(const std::string& bytes) override;
  pid_t pid_ = -1;
  int pidfd_ = -1;         // readable once the process has ended
  int bbs_fd_ = -1;        // the BBS's own copy of the door's end (inherited kinds)
  int bbs_terminal_ = -1;  // the master of the BBS's terminal (bbs_terminal)
  std::string bbs_terminal_output_;
  bool telnet_caller_ = false;
  int clock_fd_ = -1;
  int stderr_fd_ = -1;
};

}  // namespace testing_support
