#pragma once
// VARNLEAG.LOG in the door's directory: one line per event of a run (a packet taken,
// ignored or refused and why, a table sent, a month closed), each
//   MM-DD-YYYY HH:MM:SS <command>: <text>
// Lines are gathered and added to the file together (Flush, and at the end of the run),
// whole or not at all, never through a symbolic link. Terminal controls in a text (C0,
// DEL, C1 in UTF-8) are replaced by "?".
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"

namespace league {

inline constexpr std::string_view kLogFileName = "VARNLEAG.LOG";

class EventLog {
 public:
  EventLog(platform::Clock& clock, std::string command)
      : clock_(clock), command_(std::move(command)) {}
  ~EventLog();  // flushes what is left; a failure then is not reported
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void Line(std::string_view text);
  void Flush();  // Failure when the log cannot be written
  const std::vector<std::string>& lines() const { return all_; }

 private:
  platform::Clock& clock_;
  std::string command_;
  std::string pending_;
  std::vector<std::string> all_;
};

}  // namespace league
