#pragma once
// The eight text drop files. A reader takes the lines of its file (cut to its count and
// trimmed as its kind is read) and fills the record and its carried lines; a writer gives
// the lines that go back into the file. Files themselves are handled by the dispatch.
#include <string>
#include <vector>

#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/line_reading.h"

namespace dropfile {

// Line counts of the readers.
inline constexpr int kDoorSysLines = 52;
inline constexpr int kUserinfoDatLines = 19;
inline constexpr int kCallinfoBbsLines = 36;
inline constexpr int kChainTxtLines = 29;
inline constexpr int kDorinfoDefLines = 13;
inline constexpr int kSfdoorsDatLines = 33;
inline constexpr int kTribbsSysLines = 18;
inline constexpr int kGtuserBbsLines = 1;

void ReadDoorSys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);
void ReadUserinfoDat(CallerRecord& record, const DropLines& lines);
void ReadCallinfoBbs(CallerRecord& record, const DropLines& lines);
void ReadChainTxt(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);
void ReadDorinfoDef(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);
// SFDOORS.DAT sets some fields before its file is read.
void PrepareSfdoorsDat(CallerRecord& record, const common::CivilTime& now);
void ReadSfdoorsDat(CallerRecord& record, const DropLines& lines);
void ReadTribbsSys(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);
// Throws common::BasicError (illegal function call) when the line has too few blanks.
void ReadGtuserBbs(CallerRecord& record, const DropLines& lines, const common::CivilTime& now);

std::vector<std::string> DoorSysLines(const CallerRecord& record);
std::vector<std::string> UserinfoDatLines(const CallerRecord& record);
std::vector<std::string> CallinfoBbsLines(const CallerRecord& record);
std::vector<std::string> DorinfoDefLines(const CallerRecord& record);
std::vector<std::string> SfdoorsDatLines(const CallerRecord& record);
std::vector<std::string> TribbsSysLines(const CallerRecord& record);

}  // namespace dropfile
