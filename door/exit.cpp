// The orderly exit (farewell, write-back, line closed) and the error trap (local message,
// LINTEL.ERR line). Both leave through ProgramEnd, which main turns into the exit code.
#include "door/exit.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/basic_error.h"
#include "common/basic_number.h"
#include "common/date_time.h"
#include "common/text.h"
#include "door/display.h"
#include "door/draw.h"
#include "door/error_lines.h"
#include "door/local_message.h"
#include "door/startup.h"
#include "dropfile/dispatch.h"
#include "platform/files/files.h"

namespace door {

namespace {

struct ErrorEntry {
  int number;
  const char* message;
};

// The numbers have gaps (8 and 12, for instance) and ErrorMessage compares them one by one, so the
// position in the table carries no meaning.
constexpr ErrorEntry kErrorMessages[] = {
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
};

// The flag is -1 for yes, the value DetectAnsi stores; a 1 would count as a plain caller.
bool IsAnsi(const Door& door) {
  return door.caller.ansi_enabled == -1;
}

void CloseFiles(Door& door) {
  if (door.config) door.config->Close();
}

// The goodbye to the caller. A carrier that drops meanwhile only cuts it short.
void Farewell(Door& door) {
  const std::string& title = door.state.door_title;
  const std::string bbs = common::Trim(door.state.bbs_name);
  try {
    NewLines(door, 1);
    const std::string thanks = "Thank you for using ^" + title + "^";
    if (IsAnsi(door)) {
      PrintAt(door, std::string_view(thanks), 14, 0, 0, 0, 0, 0, 1, 1, 0, 1);
    } else {
      // The padding is measured without the ^ marks, so they do not shift the centring: a title of
      // 6 letters makes 20 + 6 = 26 characters and gets 27 blanks.
      const int pad = FarewellPad("Thank you for using " + title);
      PrintAt(door, std::string(pad, ' ') + thanks, 14, 0, 0, 0, 0, 0, 1, 0, 0, 1);
    }
    NewLines(door, 1);
    const std::string wait = "Please wait while |" + bbs + "| reloads.";
    if (IsAnsi(door)) {
      PrintAt(door, std::string_view(wait), 11, 0, 0, 0, 0, 0, 0, 1, 0, 1);
    } else {
      // Measured without the | marks; "RELOADS." is as long as the printed "reloads.", so the
      // padding fits either.
      const int pad = FarewellPad("Please wait while " + bbs + " RELOADS.");
      PrintAt(door, std::string(pad, ' ') + wait, 11, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    }
    PrintAt(door, std::string_view(" "), 15, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  } catch (const CarrierLostWhileExiting&) {
  }
}

void WriteBack(Door& door) {
  using Status = dropfile::WriteOutcome::Status;
  dropfile::WriteOutcome outcome;
  try {
    outcome = dropfile::WriteDropFile(door.caller, *door.dropfile_io, door.clock.Now());
  } catch (const common::BasicError& e) {
    // A thrown BasicError is turned into the same kind of outcome as a reported failure, so both
    // reach the trap through the one switch below.
    outcome = {Status::kErrorTrap, e.number(), error_line::kExit, e.what()};
  }
  switch (outcome.status) {
    case Status::kOk:
      return;
    // This case only shows its message for four seconds; DoorExit then carries on and still ends
    // with code 0.
    case Status::kUnknownKind:
      LocalErrorBanner(door);
      LocalText(door, 20, 20, 0x07, "Error writing System File!!");
      WaitSeconds(door, 4);
      return;
    case Status::kErrorTrap:
      // ErrorTrap does not return, so a failed write-back ends the program with
      // kErrorTrapExitCode. DoorExit has set exiting by now but not trapping, so the trap runs in
      // full.
      ErrorTrap(door, outcome.line_code, outcome.error_number,
                DropFilePathForReport(
                    door, outcome.subject.empty() ? door.caller.dropfile_path : outcome.subject));
  }
}

}  // namespace

int FarewellPad(const std::string& text) {
  // The cut to 78 keeps the result at 1 or more, so it can serve as a string length. Ties go to
  // the even number: 25 characters give 27.5 and so 28, 27 characters give 26.5 and so 26.
  const size_t length = std::min<size_t>(text.size(), 78);
  return static_cast<int>(common::RoundHalfEven((80.0 - static_cast<double>(length)) / 2.0));
}

std::string ErrorMessage(int error) {
  for (const auto& entry : kErrorMessages) {
    if (entry.number == error) return entry.message;
  }
  return "Undefined error";
}

std::string ErrorReport(int error, std::string_view subject) {
  std::string report = "error " + std::to_string(error) + " (" + ErrorMessage(error) + ")";
  if (!subject.empty()) report += ": " + common::WithoutControlBytes(std::string(subject));
  return report;
}

std::string ErrorLogLine(int error, int line, const common::CivilTime& now) {
  return "Lintel: ERROR # " + common::NumberText(error) + " " + " in Line" +
         common::NumberText(line) + " " + " ON " + common::DateText(now) + " AT " +
         common::TimeText(now) + "\r\n";
}

void DoorExit(Door& door, std::string mode) {
  auto& state = door.state;
  // An exit requested while one is under way must not run the steps again; it leaves at once, with
  // the trap's code if the trap was what started it.
  if (state.exiting) throw ProgramEnd{state.trapping ? kErrorTrapExitCode : 0};
  // Set before any output: from here on CarrierLost throws CarrierLostWhileExiting, which Farewell
  // catches, instead of calling DoorExit a second time.
  state.exiting = true;
  if (door.line) door.line->EnableCarrierNotification(false);
  if (door.before_exit) {
    // The callback is moved out and its field cleared before the call, so it can run only once and
    // stays alive even if the field is changed meanwhile.
    const auto before_exit = std::move(door.before_exit);
    door.before_exit = nullptr;
    before_exit();
  }

  CloseFiles(door);
  if (LocalRequested(state)) {
    LocalNewLine(door);
    LocalText(door, 0, 0, 0x07, "Returning you to DOS");
    LocalNewLine(door);
  } else {
    // The mode decides the farewell alone. CarrierLost passes "N" because nobody is left to read
    // it, yet the drop file is still written.
    if (common::ToUpper(mode) == "Y") Farewell(door);
    WriteBack(door);
    if (door.caller.local_mode == 0 && door.line) door.line->Close();
  }
  CloseFiles(door);
  throw ProgramEnd{0};
}

void ErrorTrap(Door& door, int line, int error, std::string_view subject) {
  auto& state = door.state;
  // A failure inside the trap itself ends here, which keeps the first error's report and prevents
  // endless recursion.
  if (state.trapping) throw ProgramEnd{kErrorTrapExitCode};
  state.trapping = true;
  // Written by main once the door has ended: nothing goes to standard error while the
  // caller may see it.
  state.error_report = ErrorReport(error, subject);
  state.exiting = true;
  if (door.line) door.line->EnableCarrierNotification(false);

  // Only the multiples of ten from 10 to 70 switch the run to local: 40 does, 45 and 80 do not.
  if (line >= 10 && line <= 70 && line % 10 == 0) {
    door.caller.local_mode = 1;
    door.caller.local_display = -1;
  }
  // The report must not stop the log line or the end, whatever fails on the way.
  try {
    LocalErrorBanner(door);
    LocalText(door, 20, 20, 0x8C, ErrorMessage(error));
    LocalText(door, 0, 0, 0x0F, "  Aborting.......");
    LocalNewLine(door);
    WaitSecondsOrKey(door, 2);
  } catch (...) {
  }
  try {
    platform::AppendToFile(platform::DataFilePath("LINTEL.ERR"),
                           ErrorLogLine(error, line, door.clock.Now()));
  } catch (...) {
    // A log that cannot be written (full disk, read-only directory) ends nothing sooner.
  }
  // This throw stands outside both try blocks, since their catch (...) would swallow ProgramEnd
  // too.
  throw ProgramEnd{kErrorTrapExitCode};
}

}  // namespace door
