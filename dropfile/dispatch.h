#pragma once
// Choosing the reader from the configured drop-file path, reading it, and choosing the
// writer at exit. Pure: files come through DropFileIo, the time through `now`, and every
// outcome that ends the door comes back as a value for the framework to act on.
#include <functional>
#include <optional>
#include <string>

#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/drop_file_io.h"

namespace dropfile {

struct ReadOutcome {
  enum class Status {
    kOk,
    kConfigurationError,  // no reader matches the path: "Configuration error!" screen
    kMissingFile,         // CheckDropFileExists failed: "Error reading System File!!",
                          // then the error trap with 53 and line_code
    kErrorTrap,           // any other fault: the error trap with error_number, line_code
    kSilentEnd,           // PCBoard: empty connect speed; end without a word
    kPcboardSysShort,     // "Error reading PCBOARD.SYS", 4 s, end
  };
  Status status = Status::kOk;
  int error_number = 0;
  int line_code = 0;
  // A file read only in part (a line or the file longer than drop files are read; see
  // line_reading.h): its path, for the sysop to be told. Empty when nothing was cut.
  std::string cut_path = {};
  // What failed, on which file, for the error trap's report (the missing file's path, a
  // failure's own words); empty when the outcome does not say.
  std::string subject = {};
  // kErrorTrap from a reader that found a line it cannot use: what is wrong, naming the
  // file and the line, for the local screen before the trap. Empty otherwise.
  std::string message = {};
};

// The next line of the still-open configuration file, nullopt at its end (GTUSER.BBS
// takes lines 5 and 6 from it).
using ConfigLineSource = std::function<std::optional<std::string>()>;

// Picks the reader by the end of record.dropfile_path (upper-cased by the start-up) and
// runs it. Does not apply the start-up's normalisation (first name, local_mode). The
// caller's names are cleaned of control bytes (common::WithoutControlBytes): they go into
// the shared game files and onto other callers' screens.
ReadOutcome ReadDropFile(CallerRecord& record, DropFileIo& io, const ConfigLineSource& config,
                         const common::CivilTime& now);

// The reader's kind for a path; 0 when none matches.
int DropFileKindForPath(const std::string& path);

// kOk when an ordinary file matches the path, else kMissingFile with error 53 and the
// reader's line code (CALLINFO.BBS 20, DOOR.SYS 30, DORINFOx.DEF 40, GTUSER.BBS 45,
// PCBOARD.SYS 50, TRIBBS.SYS 73, USERINFO.DAT 75, SFDOORS.DAT 120, CHAIN.TXT 130,
// DOOR32.SYS 35).
ReadOutcome CheckDropFileExists(DropFileIo& io, const std::string& path, int line_code);

// The line code a failed write-back hands to the error trap (the exit's own).
inline constexpr int kWriteBackLineCode = 1300;

struct WriteOutcome {
  enum class Status {
    kOk,           // written, or nothing to write for the kind (CHAIN.TXT, GTUSER.BBS)
    kUnknownKind,  // "Error writing System File!!" screen, then the exit goes on
    kErrorTrap,    // error_number, line_code for the error trap
  };
  Status status = Status::kOk;
  int error_number = 0;
  int line_code = 0;
  std::string subject = {};  // as ReadOutcome's
};

WriteOutcome WriteDropFile(const CallerRecord& record, DropFileIo& io,
                           const common::CivilTime& now);

}  // namespace dropfile
