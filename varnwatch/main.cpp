// varnwatch: the sysop's console of a running varn10 node, from any terminal of the
// machine. Run in the door's directory: without arguments it lists the running nodes;
// `varnwatch N` attaches to node N: its local screen live, the sysop's keys as the node's
// own keyboard's, Ctrl-] to detach while the door runs on.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/usage.h"
#include "platform/os/system.h"
#include "platform/watch/watch_protocol.h"
#include "varnwatch/connection.h"
#include "varnwatch/door_text.h"
#include "varnwatch/node_list.h"
#include "varnwatch/terminal.h"

namespace {

using platform::watch::Type;
namespace watch = platform::watch;

// The usage: the command-line words of the manual page, on one screen.
constexpr std::string_view kUsage =
    "Usage: varnwatch [-d DIRECTORY] [NODE]\n"
    "       varnwatch --help | --version\n"
    "\n"
    "The sysop's console of a running Varnok node, from any terminal of the machine.\n"
    "Run it in the door's directory (or name that with -d), as the BBS's user.\n"
    "\n"
    "  NODE          watch that node: its local screen live, the sysop's keys as the\n"
    "                node's own keyboard's (F10 chat, Up/Down time, F5 shell here)\n"
    "  no NODE       list the running nodes, their callers and what they are doing\n"
    "  -d DIRECTORY  the door's directory\n"
    "  Ctrl-]        detach; the door runs on\n"
    "  F2            on a terminal of 24 rows: the node's other status row\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Exit status: 0 after a detach, the door's end, a signal or a closed terminal;\n"
    "1 when refused, dropped, the node is not there or not to be trusted; 2 for a\n"
    "wrong command line.\n"
    "See varnwatch(6).\n";

// A signal ends the watch in order (the terminal put back); the door is not told
// anything but that this watcher has gone.
int signal_pipe[2] = {-1, -1};

void OnSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t n = write(signal_pipe[1], &byte, 1);
  errno = saved;
}

void CatchSignals() {
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (const int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// The sysop's shell ($SHELL, else /bin/sh) on this terminal, for F5; waits until it ends.
void RunShell(int node) {
  std::printf(
      "\r\nThe caller on node %d waits while you are in the shell; type exit to return.\r\n", node);
  std::fflush(stdout);
  if (platform::RunInteractiveShell() < 0) {
    std::printf("varnwatch: the shell could not be started on this terminal.\r\n");
  }
}

// Whether the door's goodbye "The door has ended." is among what it sent before it went
// (frames read so far and what the socket still holds).
bool DoorSaidItEnded(varnwatch::Connection& connection) {
  std::string why;
  connection.ReadAvailable(why);
  while (auto frame = connection.Next())
    if (frame->type == Type::kBye &&
        watch::DecodeText(frame->payload).value_or("") == "The door has ended.")
      return true;
  return false;
}

struct Ending {
  int code = 0;
  std::string message;
};

// F5 as the local keyboard gives it: the one key after which the door may ask for a
// shell in this terminal.
const std::string kF5 = std::string("\0?", 2);

// Watches node `node` until the sysop detaches, the door ends or drops this watcher, the
// terminal closes or a signal comes. Nothing here waits on the door: its frames are read
// and this watcher's sent as the socket allows, in the one wait with the keys and the
// signals.
Ending Watch(int node, varnwatch::Connection& connection, const watch::Hello& hello) {
  std::string why;
  auto terminal = varnwatch::Terminal::Start(why);
  if (!terminal) return {1, "varnwatch: " + why};
  const std::string runs_on = "node " + std::to_string(node) + " runs on.";
  const auto end = [&](int code, const std::string& message) {
    terminal->End();
    return Ending{code, message};
  };
  const auto door_gone = [&] {
    return end(1, "varnwatch: node " + std::to_string(node) +
                      ": the door has gone (it ended, or dropped this watcher)");
  };
  connection.Queue(watch::EncodeAttach());

  const std::string footer = "varnwatch: node " + std::to_string(node) + ", " +
                             varnwatch::VisibleText(hello.caller) +
                             ". Ctrl-] detaches; the door runs on.";
  watch::ScreenState screen;
  bool have_screen = false;
  int shells_asked = 0;  // F5 presses the door has not answered with a shell yet
  bool open = true;
  // A change of the terminal's size (SIGWINCH, which curses turns into KEY_RESIZE) is let
  // in only while the loop waits: one that came while it drew would not end the next wait,
  // and the new size would go unseen until a key.
  sigset_t winch;
  sigset_t waiting;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &waiting);
  sigdelset(&waiting, SIGWINCH);
  for (;;) {
    // What has been read: the first frames may have come with the hello.
    int updates = 0;
    while (auto frame = connection.Next()) {
      switch (frame->type) {
        case Type::kScreen:
        case Type::kUpdate:
          if (!watch::ApplyScreenFrame(screen, *frame))
            return end(1, "varnwatch: the door sent a screen this varnwatch cannot read");
          have_screen = true;
          ++updates;
          break;
        case Type::kRunShell:
          // Only the sysop's own F5 starts a shell here; the door is told it is over.
          if (shells_asked > 0) {
            --shells_asked;
            terminal->Suspend();
            RunShell(node);
            terminal->Resume();
          }
          connection.Queue(watch::EncodeEmpty(Type::kShellDone));
          if (!connection.Flush()) {
            // The door's goodbye may wait unread: an end of the door is no failure.
            const bool ended = DoorSaidItEnded(connection);
            return end(ended ? 0 : 1, "varnwatch: node " + std::to_string(node) +
                                          (ended ? " ended while you were in the shell"
                                                 : ": the door went away while you were in "
                                                   "the shell (it ended, or dropped this "
                                                   "watcher)"));
          }
          break;
        case Type::kBye:
        case Type::kRefused: {
          const std::string text = watch::DecodeText(frame->payload).value_or("");
          const bool ended = frame->type == Type::kBye && text == "The door has ended.";
          return end(ended ? 0 : 1, "varnwatch: node " + std::to_string(node) + ": " +
                                        varnwatch::VisibleText(text));
        }
        default:
          break;
      }
    }
    if (updates > 0) {
      terminal->Draw(screen, footer);
      // One acknowledgement per update: the door sends the next only after it.
      for (int i = 0; i < updates; ++i) connection.Queue(watch::EncodeEmpty(Type::kAck));
    }
    if (!open) {
      return end(1, "varnwatch: node " + std::to_string(node) + ": " + why +
                        " (the door ended, or dropped this watcher)");
    }

    const short socket_events = static_cast<short>((connection.Backlogged() ? 0 : POLLIN) |
                                                   (connection.HasQueued() ? POLLOUT : 0));
    pollfd fds[3] = {{connection.fd(), socket_events, 0},
                     {terminal->KeyboardFd(), POLLIN, 0},
                     {signal_pipe[0], POLLIN, 0}};
    const int ready = ppoll(fds, 3, nullptr, &waiting);
    if (ready < 0 && errno != EINTR)
      return end(1, std::string("varnwatch: ") + std::strerror(errno));
    // A change of the terminal's size interrupts the poll (curses then has KEY_RESIZE).
    const bool interrupted = ready < 0;
    if (fds[2].revents != 0) return end(0, "varnwatch: stopped by a signal; " + runs_on);
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
      return end(0, "varnwatch: the terminal has closed; " + runs_on);
    if (fds[1].revents != 0 || interrupted) {
      for (const std::string& key : terminal->ReadKeys()) {
        if (key == std::string(1, varnwatch::kDetachKey)) {
          connection.Queue(watch::EncodeEmpty(Type::kDetach));
          terminal->End();
          return {0, "Detached from node " + std::to_string(node) + "; the door runs on."};
        }
        if (terminal->OneStatusRow() &&
            key == std::string(varnwatch::kStatusRowKey, sizeof varnwatch::kStatusRowKey)) {
          terminal->SwitchStatusRow();
          continue;
        }
        // Keys typed while the terminal is too small would act on a screen not seen.
        if (!terminal->Fits()) continue;
        if (key == kF5) ++shells_asked;
        connection.Queue(watch::EncodeKey(key));
      }
      if (have_screen) terminal->Draw(screen, footer);
    }
    if ((fds[0].revents & POLLOUT) && !connection.Flush()) return door_gone();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) open = connection.ReadAvailable(why);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto answered = common::AnswerHelpOrVersion(argc, argv, "varnwatch", kUsage))
    return *answered;
  int arg = 1;
  varnwatch::Asked asked;
  asked.again = "varnwatch";
  if (arg + 1 < argc && std::strcmp(argv[arg], "-d") == 0) {
    if (chdir(argv[arg + 1]) != 0) {
      std::fprintf(stderr, "varnwatch: cannot enter %s: %s\n", argv[arg + 1], std::strerror(errno));
      return 1;
    }
    asked.directory_named = true;
    asked.again += " -d " + varnwatch::VisibleText(argv[arg + 1]);
    arg += 2;
  }
  if (arg < argc) asked.again += " " + varnwatch::VisibleText(argv[arg]);
  if (arg == argc) return varnwatch::ListNodes(stdout, stderr, asked);
  char* end = nullptr;
  const long node = std::strtol(argv[arg], &end, 10);
  if (arg + 1 != argc || end == argv[arg] || *end != '\0' || node < 0 || node > 65535) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
  }
  CatchSignals();
  std::string why;
  auto connection = varnwatch::Connection::Open(static_cast<int>(node), asked, why);
  if (!connection) {
    std::fprintf(stderr, "varnwatch: node %ld: %s\n", node, why.c_str());
    return 1;
  }
  const auto hello = varnwatch::ReadHello(*connection, why);
  if (!hello) {
    std::fprintf(stderr, "varnwatch: node %ld: %s\n", node, why.c_str());
    return 1;
  }
  const Ending ending = Watch(static_cast<int>(node), *connection, *hello);
  std::fprintf(ending.code == 0 ? stdout : stderr, "%s\n", ending.message.c_str());
  return ending.code;
}
