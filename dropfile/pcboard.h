#pragma once
// The PCBoard drop files: PCBOARD.SYS (kind 1) and USERS.SYS (kind 2), with PCBOARD.DAT
// and the PCBoard user file beside them.
#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/dispatch.h"
#include "dropfile/drop_file_io.h"

namespace dropfile {

ReadOutcome ReadPcboardSys(CallerRecord& record, DropFileIo& io);
ReadOutcome ReadUsersSys(CallerRecord& record, DropFileIo& io);
WriteOutcome WritePcboardSys(const CallerRecord& record, DropFileIo& io,
                             const common::CivilTime& now);
WriteOutcome WriteUsersSys(const CallerRecord& record, DropFileIo& io,
                           const common::CivilTime& now);

}  // namespace dropfile
