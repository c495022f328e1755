#include "league/run/event_log.h"

#include "common/basic_error.h"
#include "common/date_time.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

EventLog::~EventLog() {
  try {
    Flush();
  } catch (...) {
  }
}

void EventLog::Line(std::string_view text) {
  const common::CivilTime now = clock_.Now();
  std::string line = common::DateText(now) + " " + common::TimeText(now) + " " + command_ + ": " +
                     common::WithoutTerminalControls(text);
  pending_ += line + "\r\n";
  all_.push_back(std::move(line));
}

void EventLog::Flush() {
  if (pending_.empty()) return;
  try {
    // Never through a link: a log that is one would have a run append to another file.
    platform::AppendToPlainFile(platform::DataFilePath(kLogFileName), pending_);
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot write the log: ") + e.what());
  }
  pending_.clear();
}

}  // namespace league
