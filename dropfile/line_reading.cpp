/*
 * Turns a text drop file into lines numbered from 1 and supplies the conversions its readers and
 * writers share. ReadDropLines bounds, splits and trims the bytes; the resulting DropLines then
 * answers with text or numbers, empty text standing in for a line that is not there. The Carry
 * functions store chosen lines in the caller record, and OutLines starts a rebuilt file from those
 * stored values.
 */
#include "dropfile/line_reading.h"

#include <algorithm>

#include "common/basic_number.h"
#include "common/text.h"

namespace dropfile {

namespace {
const std::string kEmpty;
}

const std::string& DropLines::operator[](int number) const {
  if (number < 1 || static_cast<size_t>(number) > lines_.size()) return kEmpty;
  return lines_[static_cast<size_t>(number - 1)];
}

int16_t DropLines::Integer(int number) const {
  return common::ToInteger((*this)[number]);
}

int32_t DropLines::Long(int number) const {
  return common::ToLong((*this)[number]);
}

DropLines ReadDropLines(DropFileIo& io, const std::string& path, int count, bool trim) {
  // One byte past the limit is asked for, so that a file of exactly 65536 bytes can be told from a
  // longer one.
  std::string bytes = io.Read(path, kMaxDropFileBytes + 1);
  const bool longer = bytes.size() > kMaxDropFileBytes;
  if (longer) bytes.resize(kMaxDropFileBytes);
  // DOS text files may end with a ^Z mark; nothing after it is text.
  const size_t eof_mark = bytes.find('\x1a');
  const bool ended = eof_mark != std::string::npos;
  if (ended) bytes.resize(eof_mark);
  std::vector<std::string> lines = common::SplitLines(bytes);
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  // The file was cut when the limit fell before the end of the last line wanted.
  bool cut = longer && !ended &&
             (lines.size() < wanted || (lines.size() == wanted && bytes.back() != '\n'));
  // Surplus lines go only after the cut test; dropped earlier, a long file with more than enough
  // lines could pass for one that ends inside the last line wanted.
  if (lines.size() > wanted) lines.resize(wanted);
  for (std::string& line : lines) {
    // Length is measured before trimming, so leading blanks use up the limit too.
    if (line.size() > kMaxDropLineBytes) {
      line.resize(kMaxDropLineBytes);
      cut = true;
    }
    if (trim) line = common::Trim(line);
  }
  return DropLines(std::move(lines), cut);
}

void CarryText(CallerRecord& record, const DropLines& lines, int first, int last) {
  for (int n = first; n <= last; ++n) record.carried.lines[n] = lines[n];
}

void CarryInteger(CallerRecord& record, const DropLines& lines, int first, int last) {
  for (int n = first; n <= last; ++n)
    record.carried.lines[n] = common::BareNumber(lines.Integer(n));
}

void CarryLong(CallerRecord& record, const DropLines& lines, int first, int last) {
  for (int n = first; n <= last; ++n) record.carried.lines[n] = common::BareNumber(lines.Long(n));
}

std::string LeftText(const std::string& text, size_t count) {
  return text.substr(0, count);
}

std::string RightText(const std::string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

int16_t MinuteFromTimeText(const std::string& time_text) {
  // "01:30" gives 1 * 60 + 30 = 90; the character between is not looked at.
  const long long minute = static_cast<long long>(common::ToInteger(LeftText(time_text, 2))) * 60 +
                           common::ToInteger(RightText(time_text, 2));
  return common::ClampInteger(minute);
}

void SetLogonNow(CallerRecord& record, const common::CivilTime& now) {
  record.logon_time = common::HourMinuteText(now);
  record.logon_minute = MinuteFromTimeText(record.logon_time);
}

OutLines::OutLines(const CallerRecord& record, int count) : lines_(static_cast<size_t>(count)) {
  for (const auto& [number, text] : record.carried.lines) {
    // Carried numbers outside 1..count have no place in this file and are skipped; lines not
    // carried stay empty.
    if (number >= 1 && number <= count) lines_[static_cast<size_t>(number - 1)] = text;
  }
}

}  // namespace dropfile
