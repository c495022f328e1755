#pragma once
// The door's context for one run: the caller record, the framework's state, the caller
// line, the local console and the clock. Created in main (or in a test) and passed by
// reference to every framework routine; there are no hidden globals.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dropfile/caller_record.h"
#include "dropfile/drop_file_io.h"
#include "platform/console/local_console.h"
#include "platform/files/files.h"
#include "platform/line/caller_line.h"
#include "platform/os/clock.h"

namespace platform {
class WatchServer;
}

namespace door {

// The framework's state for the run.
struct DoorState {
  // Door identity, set by the door before DoorStartup.
  std::string door_title;
  std::string door_version;
  int16_t inactivity_limit = 0;  // seconds; below 60 means 300

  // The framework's cursor on the caller's screen (rows 1..23, columns 1..80).
  int cursor_row = 1;
  int cursor_col = 1;

  std::string input_text;  // the result of InputLine

  int16_t door_start_minute = 0;    // minute of the day the door started
  int32_t last_activity = 0;        // second of the day of the last keystroke
  int64_t last_activity_ms = 0;     // the same moment on the monotonic clock
  int32_t last_activity_seen = -1;  // the last_activity that last_activity_ms matches
  int16_t minutes_in_door = 0;

  int16_t fossil_mode = 0;  // 1: "FD" on the command line
  int16_t irq_number = 0;
  int16_t fossil_status = 0;  // 6484 when the driver answered

  std::string bbs_name;
  std::string sysop_first_name, sysop_last_name, sysop_name;

  std::string command_tail;     // upper-cased, leading blanks removed
  std::string command_flags;    // the same after the configuration path: the flags' words
  bool charset_forced = false;  // UTF8 or CP437 among the flags: no detection

  int help_shown = 0;
  int chat_active = 0;
  int chat_start_minute = -1;    // minute of the day the running chat began (-1: none)
  bool echo_active = false;      // a keystroke is being echoed: no markup
  bool skip_newline = false;     // set by the press-ENTER prompts
  int last_refresh_second = -1;  // the status refresh already done in this second
  bool exiting = false;          // DoorExit or ErrorTrap is running
  bool trapping = false;         // ErrorTrap is running
  // The caller record says whether the sysop's terminal shows the local screen (the drop
  // file's local display, F9); until the drop file has been read it does, so that the
  // start-up's messages are seen while the door waits on them.
  bool display_known = false;
  // The error trap's report for standard error ("error 53 (File not found): path"),
  // written by the program as it ends; empty unless the trap ran.
  std::string error_report;
  std::string config_path;  // the configuration file as typed on the command line
  // Configuration line 1, expanded but in the case it was written in (for reports; the
  // caller record's dropfile_path is upper-cased).
  std::string dropfile_path_written;

  // What the caller is doing, in a few words, for the sysop's list of nodes (varnwatch);
  // set by the door at its main states.
  std::string activity = "Starting";
};

// Thrown by the routines that end the program, after they have done their work; main
// catches it, flushes the line, restores the terminal and exits with the code.
struct ProgramEnd {
  int exit_code = 0;
};

struct Door {
  Door(platform::Clock& clock, platform::LocalConsole& console);
  ~Door();

  dropfile::CallerRecord caller;
  DoorState state;
  platform::Clock& clock;
  platform::LocalConsole& console;

  // The caller's line, opened by DoorStartup (null in a local run and before it).
  std::unique_ptr<platform::CallerLine> line;
  // Makes the line DoorStartup opens: fossil true for the BBS's standard input and
  // output ("FD"), false for the serial device of com_port. Tests put a test line here.
  std::function<std::unique_ptr<platform::CallerLine>(bool fossil)> make_line;

  // The configuration file, open from DoorStartup until the door has read its fields.
  std::optional<platform::LineReader> config;

  // Drop-file access for the readers and writers (the real file system by default).
  std::unique_ptr<dropfile::DropFileIo> dropfile_io;

  // Runs the sysop's shell (the real one by default).
  std::function<int()> run_shell;

  // What the program must finish however the door ends in order (a game in play is
  // recorded): run once by DoorExit before the drop file is written back. It must not
  // talk to the caller, who may be gone.
  std::function<void()> before_exit;

  // The door listens for watchers on its node's watch socket once the drop file is read
  // (set by the program; tests leave it off).
  bool watch_socket = false;
  // The node's watchers once the socket is open: a front end the console owns.
  platform::WatchServer* watchers = nullptr;
};

// The real file system for the drop-file readers and writers.
std::unique_ptr<dropfile::DropFileIo> MakeFileSystemDropFileIo();

}  // namespace door
