// The local console on a real pseudo-terminal: a child process gets the pty as its
// controlling terminal, as a door started from the sysop's terminal (or by a BBS on a
// pseudo-terminal) would.
#include "platform/console/local_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/os/signals.h"
#include "platform/os/system.h"
#include "platform/os/terminal_identity.h"
#include "support/test_names.h"

namespace {

struct ChildRun {
  int exit_code = -1;
  std::string terminal;  // what the child wrote on the pty
  std::string error;     // what it wrote on standard error
  std::string report;    // what it reported through the result pipe
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Runs `body` in a child whose controlling terminal (and standard input and output) is
// a fresh pty; `typed` is sent from the terminal once the child has drawn something.
ChildRun RunOnPty(const char* term, const std::string& typed,
                  const std::function<std::string()>& body) {
  ChildRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  winsize size{25, 80, 0, 0};
  const std::string slave_name = ptsname(master);
  int err_pipe[2], result_pipe[2];
  if (pipe(err_pipe) != 0 || pipe(result_pipe) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(err_pipe[1], 2);
    close(slave);
    close(master);
    setenv("TERM", term, 1);
    const std::string report = body();
    (void)!write(result_pipe[1], report.data(), report.size());
    _exit(0);
  }
  close(err_pipe[1]);
  close(result_pipe[1]);
  bool sent = typed.empty();
  bool err_open = true, result_open = true;
  for (int rounds = 0; rounds < 500 && (err_open || result_open); ++rounds) {
    pollfd p[3] = {{master, POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {result_pipe[0], POLLIN, 0}};
    if (poll(p, 3, 20) < 0) break;
    char buf[4096];
    if (p[0].revents & POLLIN) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) run.terminal.append(buf, n);
    }
    if (p[1].revents) {
      const ssize_t n = read(err_pipe[0], buf, sizeof buf);
      if (n > 0) run.error.append(buf, n);
      if (n <= 0) err_open = false;
    }
    if (p[2].revents) {
      const ssize_t n = read(result_pipe[0], buf, sizeof buf);
      if (n > 0) run.report.append(buf, n);
      if (n <= 0) result_open = false;
    }
    if (!sent && run.terminal.find("Hi") != std::string::npos) {
      (void)!write(master, typed.data(), typed.size());
      sent = true;
    }
  }
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) kill(child, SIGKILL);
  waitpid(child, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  close(err_pipe[0]);
  close(result_pipe[0]);
  return run;
}

// Draws, waits for up to `keys` keys and reports them.
std::string DrawAndCollectKeys(platform::LocalConsole& console, int keys) {
  std::string report = console.HasTerminal() ? "T" : "H";
  console.screen().Write("\x1b[1;31mHi\xc9\xcd\xbb\x1b[0m");
  console.Present();
  for (int rounds = 0; rounds < 200 && keys > 0; ++rounds) {
    if (!console.KeyPending()) {
      pollfd p{console.KeyboardFd(), POLLIN, 0};
      poll(&p, 1, 20);
      continue;
    }
    report += " " + Hex(console.ReadKey());
    --keys;
  }
  console.Shutdown();
  return report;
}

TEST(LocalConsoleTest, DrawsOnItsOwnTerminalAndReadsDosKeys) {
  const ChildRun run = RunOnPty("xterm", "\x1bOPq\x1b[A\x1bx\xc3\xa9", [] {
    int line[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, line);
    auto console = platform::MakeLocalConsole(line[0], line[0], false);
    return DrawAndCollectKeys(*console, 5);
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.report, "T 003b 71 0048 002d 82");  // F1, q, Up, Alt-X, e acute
  EXPECT_NE(run.terminal.find("Hi\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), std::string::npos)
      << "box-drawing characters shown as UTF-8";
  EXPECT_EQ(run.error, "");
}

TEST(LocalConsoleTest, HeadlessWhenTheTerminalIsTheCallersLine) {
  const ChildRun run = RunOnPty("xterm", "", [] {
    auto console = platform::MakeLocalConsole(0, 1, false);
    std::string report = platform::IsControllingTerminal(0) ? "ctty " : "not ";
    return report + DrawAndCollectKeys(*console, 0);
  });
  EXPECT_EQ(run.report, "ctty H");
  EXPECT_EQ(run.terminal, "");  // the local console never writes into the caller's stream
  EXPECT_EQ(run.error, "");
}

TEST(LocalConsoleTest, SerialRunWithoutLineDescriptorsUsesThePty) {
  // A pseudo-terminal has no modem lines, so it is not taken for the caller's port.
  const ChildRun run = RunOnPty("xterm", "", [] {
    auto console = platform::MakeLocalConsole(-1, -1, false);
    return DrawAndCollectKeys(*console, 0);
  });
  EXPECT_EQ(run.report, "T");
  EXPECT_EQ(run.error, "");
}

TEST(LocalConsoleTest, HeadlessForAnUnknownTerminalType) {
  const ChildRun run = RunOnPty("pc3", "", [] {
    int line[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, line);
    auto console = platform::MakeLocalConsole(line[0], line[0], false);
    return DrawAndCollectKeys(*console, 0);
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.report, "H");
  EXPECT_EQ(run.terminal, "");
  EXPECT_EQ(run.error, "");
}

TEST(LocalConsoleTest, LocalRunUsesTheStartingTerminal) {
  const ChildRun run = RunOnPty("xterm-256color", "z", [] {
    auto console = platform::MakeLocalConsole(-1, -1, true);
    return DrawAndCollectKeys(*console, 1);
  });
  EXPECT_EQ(run.report, "T 7a");
  EXPECT_NE(run.terminal.find("Hi"), std::string::npos);
}

// The closing lines of a run stay on the terminal after the program has given it back:
// the full-screen picture goes with the terminal's alternate screen, its text does not.
TEST(LocalConsoleTest, TheLastScreensLinesStayOnTheTerminalAfterShutdown) {
  for (const bool keep : {true, false}) {
    const ChildRun run = RunOnPty("xterm", "", [keep] {
      auto console = platform::MakeLocalConsole(-1, -1, true);
      if (keep) console->KeepLastScreenAtShutdown();
      console->screen().Write("\x1b[3;5HReturning you to DOS\x1b[24;1Hstatus row\x1b[1;1H");
      return DrawAndCollectKeys(*console, 0);
    });
    const size_t given_back = run.terminal.rfind("\x1b[?1049l");  // xterm's end of full screen
    ASSERT_NE(given_back, std::string::npos) << keep;
    const std::string after = run.terminal.substr(given_back);
    const size_t first = after.find("Hi\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r");
    EXPECT_EQ(first != std::string::npos, keep) << after;
    EXPECT_EQ(after.find("    Returning you to DOS\r") != std::string::npos, keep) << after;
    if (keep) {
      EXPECT_LT(first, after.find("Returning"));
    }
    EXPECT_EQ(after.find("status row"), std::string::npos);  // the sysop's rows are not text
  }
}

struct ColourCase {
  const char* term;
  const char* bright_red;  // how the terminal is told to show colour 12 on 0
  const char* blink;       // and blinking 7 on 1
};

class LocalConsoleColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(LocalConsoleColourTest, SixteenColoursOrBoldAndBlink) {
  const ChildRun run = RunOnPty(GetParam().term, "", [] {
    auto console = platform::MakeLocalConsole(-1, -1, true);
    console->screen().Write("\x1b[5;44m\x1b[2;1HB\x1b[0m\x1b[H");
    return DrawAndCollectKeys(*console, 0);
  });
  EXPECT_EQ(run.report, "T");
  EXPECT_NE(run.terminal.find(GetParam().bright_red), std::string::npos) << run.terminal;
  EXPECT_NE(run.terminal.find(GetParam().blink), std::string::npos) << run.terminal;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, LocalConsoleColourTest,
    ::testing::Values(ColourCase{"xterm-256color", "\x1b[91m", "5m\x1b[37m\x1b[44mB"},
                      ColourCase{"xterm", "1m\x1b[31m\x1b[40mHi", "5m\x1b[37m\x1b[44mB"}),
    [](const ::testing::TestParamInfo<ColourCase>& info) {
      return testing_support::TestNameOf(info.param.term);
    });

TEST(LocalConsoleTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
  const ChildRun run = RunOnPty("xterm", "", [] {
    auto console = platform::MakeLocalConsole(-1, -1, true);
    console->screen().Write("Hi");
    console->Present();
    termios mode{};
    std::string report;
    tcgetattr(0, &mode);
    report += (mode.c_lflag & ECHO) ? "echo " : "raw ";
    console->Suspend();
    tcgetattr(0, &mode);
    report += (mode.c_lflag & ECHO) ? "echo " : "raw ";
    (void)!write(1, "SHELL", 5);
    console->Resume();
    tcgetattr(0, &mode);
    report += (mode.c_lflag & ECHO) ? "echo" : "raw";
    console->Shutdown();
    tcgetattr(0, &mode);
    report += (mode.c_lflag & ECHO) ? " echo" : " raw";
    return report;
  });
  EXPECT_EQ(run.report, "raw echo raw echo");
  const size_t shell = run.terminal.find("SHELL");
  ASSERT_NE(shell, std::string::npos);
  EXPECT_NE(run.terminal.find("Hi", shell), std::string::npos)
      << "screen repainted after the shell";
}

TEST(SystemTest, InteractiveShellRunsOnTheTerminal) {
  const ChildRun run = RunOnPty("xterm", "exit 3\r", [] {
    setenv("SHELL", "/bin/sh", 1);
    (void)!write(1, "Hi\r\n", 4);
    return std::to_string(platform::RunInteractiveShell());
  });
  EXPECT_EQ(run.report, "3");
  EXPECT_EQ(run.error, "");
}

// What a BBS leaks into its doors (and the caller's own connection) stays out of the
// sysop's shell: it gets the terminal and nothing else.
TEST(SystemTest, TheShellGetsNoOtherDescriptor) {
  const ChildRun run =
      RunOnPty("xterm", "echo FDS:$(ls /proc/$$/fd | tr '\\n' ,)END; exit 0\r", [] {
        setenv("SHELL", "/bin/sh", 1);
        const int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec, as a host leaves it
        dup2(leaked, 57);
        int sockets[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, sockets);
        dup2(sockets[0], 59);
        (void)!write(1, "Hi\r\n", 4);
        return std::to_string(platform::RunInteractiveShell());
      });
  EXPECT_EQ(run.report, "0");
  const size_t listed = run.terminal.find("FDS:0");
  ASSERT_NE(listed, std::string::npos) << run.terminal;
  const std::string fds = run.terminal.substr(listed, run.terminal.find("END", listed) - listed);
  EXPECT_EQ(fds.find(",57,"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(",59,"), std::string::npos) << fds;
}

TEST(SystemTest, AHangupEndsTheShell) {
  const ChildRun run = RunOnPty("xterm", "", [] {
    setenv("SHELL", "/bin/sh", 1);
    platform::InstallSignalHandlers();
    raise(SIGHUP);
    return std::to_string(platform::RunInteractiveShell());
  });
  EXPECT_EQ(run.report, "129");  // ended by SIGHUP, without waiting for the sysop
}

TEST(LocalConsoleTest, HeadlessConsoleTakesPushedKeys) {
  auto console = platform::MakeHeadlessConsole();
  EXPECT_FALSE(console->HasTerminal());
  EXPECT_EQ(console->KeyboardFd(), -1);
  EXPECT_FALSE(console->KeyPending());
  EXPECT_EQ(console->ReadKey(), "");
  console->PushKey(std::string("\0=", 2));
  console->PushKey("y");
  EXPECT_TRUE(console->KeyPending());
  EXPECT_EQ(console->ReadKey(), std::string("\0=", 2));
  EXPECT_EQ(console->ReadKey(), "y");
  EXPECT_FALSE(console->KeyPending());
}

TEST(TerminalIdentityTest, APtyThatIsNotOursIsNotTheControllingTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  EXPECT_FALSE(platform::IsControllingTerminal(slave));
  EXPECT_FALSE(platform::IsControllingTerminal(master));  // tells its group to anyone
  EXPECT_FALSE(platform::IsControllingTerminal(-1));
  close(slave);
  close(master);
}

}  // namespace
