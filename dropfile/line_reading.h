#pragma once
// What every text drop-file reader and writer shares: the lines of the file up to the
// reader's count (missing lines empty), numbers read as the BASIC rules say, carried
// lines, yes/no texts, and the HH:MM logon-time rule.
#include <cstdint>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "dropfile/caller_record.h"
#include "dropfile/drop_file_io.h"

namespace dropfile {

// How much of a drop file is ever read: a drop file comes from outside the door (a BBS,
// or whoever can write the node's directory), so a huge one must not take the door's
// memory. Real drop files are a few hundred bytes with short lines.
inline constexpr size_t kMaxDropFileBytes = 64 * 1024;
inline constexpr size_t kMaxDropLineBytes = 1024;

// The lines of one drop file, numbered from 1; a line the file does not reach is empty.
class DropLines {
 public:
  explicit DropLines(std::vector<std::string> lines, bool cut = false)
      : lines_(std::move(lines)), cut_(cut) {}
  const std::string& operator[](int number) const;
  int16_t Integer(int number) const;
  int32_t Long(int number) const;
  // How many lines the file had, up to the reader's count.
  int Count() const { return static_cast<int>(lines_.size()); }
  // True when a line was longer than kMaxDropLineBytes (it was cut there), or the file
  // went on past kMaxDropFileBytes before the lines of its kind were all there.
  bool cut() const { return cut_; }

 private:
  std::vector<std::string> lines_;
  bool cut_ = false;
};

// Reads up to `count` lines (CR LF or bare LF ends; a DOS end-of-file mark ^Z ends the
// text), each trimmed of blanks unless `trim` is false; no more of the file than
// kMaxDropFileBytes, no line longer than kMaxDropLineBytes. Throws common::BasicError.
DropLines ReadDropLines(DropFileIo& io, const std::string& path, int count, bool trim);

// Carried values: text as read, numbers as their bare digits ("007" -> "7").
void CarryText(CallerRecord& record, const DropLines& lines, int first, int last);
void CarryInteger(CallerRecord& record, const DropLines& lines, int first, int last);
void CarryLong(CallerRecord& record, const DropLines& lines, int first, int last);

// Hours from the first two characters, minutes from the last two, as numbers.
int16_t MinuteFromTimeText(const std::string& time_text);
// logon_time = the current HH:MM, logon_minute from it.
void SetLogonNow(CallerRecord& record, const common::CivilTime& now);

// The first `count` characters, the last `count` characters (whole text when shorter).
std::string LeftText(const std::string& text, size_t count);
std::string RightText(const std::string& text, size_t count);

// A drop file being rebuilt: lines 1..count, each starting as its carried value.
class OutLines {
 public:
  OutLines(const CallerRecord& record, int count);
  std::string& operator[](int number) { return lines_.at(static_cast<size_t>(number - 1)); }
  void Truncate(int count) { lines_.resize(static_cast<size_t>(count)); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

inline std::string YesNo(bool yes) {
  return yes ? "Y" : "N";
}

}  // namespace dropfile
