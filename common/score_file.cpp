#include "common/score_file.h"

#include <optional>

#include "common/basic_number.h"
#include "common/text.h"

namespace common {

std::string QuotedValue(std::string_view line) {
  const size_t first = line.find('"');
  const size_t last = line.rfind('"');
  if (first == std::string_view::npos || last == first) return Trim(line);
  return std::string(line.substr(first + 1, last - first - 1));
}

namespace {

// How a line of the file looks: a quoted text, a bare number, or other bare text.
enum class LineKind { kQuoted, kNumber, kText };

LineKind KindOf(std::string_view line) {
  const std::string trimmed = Trim(line);
  if (!trimmed.empty() && trimmed.front() == '"') return LineKind::kQuoted;
  size_t i = 0;
  if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) ++i;
  if (i < trimmed.size() && trimmed[i] == '.') ++i;
  if (i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9') {
    // A date written without quotes is text, not a number.
    return IsDateText(trimmed) ? LineKind::kText : LineKind::kNumber;
  }
  return LineKind::kText;
}

// The value a line stands for: the quoted text, or the bare line trimmed.
std::string ValueOf(std::string_view line) {
  return QuotedValue(line);
}

bool IsBlank(std::string_view line) {
  return Trim(line).empty();
}

// A line that is a number and nothing else ("500", " -20 ", "1.5E+3"): where a name is
// due, only such a line is a score standing in for a missing name. A bare name that
// merely starts with a digit ("3rd Player") is still a name.
bool IsWholeNumber(std::string_view line) {
  const std::string t = Trim(line);
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits > 0 && i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const size_t exponent_start = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    if (j > exponent_start) i = j;
  }
  return digits > 0 && i == t.size();
}

}  // namespace

bool IsDateText(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

std::vector<ScoreEntry> ParseScoreFile(std::string_view bytes) {
  // A DOS end-of-file mark (Ctrl-Z, as a DOS copy may leave) ends the text.
  const std::vector<std::string> lines = SplitLines(bytes.substr(0, bytes.find('\x1a')));
  std::vector<ScoreEntry> entries;
  size_t i = 0;
  const auto at = [&](size_t k) -> std::optional<std::string_view> {
    if (k >= lines.size()) return std::nullopt;
    return std::string_view(lines[k]);
  };
  while (i < lines.size()) {
    // Between entries: blank lines and stray numbers belong to no entry.
    if (IsBlank(lines[i]) || KindOf(lines[i]) == LineKind::kNumber) {
      ++i;
      continue;
    }
    const std::string first = ValueOf(lines[i]);
    const auto second = at(i + 1);
    if (!second || (KindOf(*second) == LineKind::kNumber && IsWholeNumber(*second))) {
      // One line short: a date without a name has no owner and is dropped; a name
      // without its date keeps its score.
      if (!IsDateText(first)) {
        entries.push_back({"", first, second ? ToLong(Trim(*second)) : 0});
      }
      i += second ? 2 : 1;
      continue;
    }
    ScoreEntry entry;
    entry.date = first;
    entry.name = ValueOf(*second);
    i += 2;
    const auto third = at(i);
    // A score line that is the next entry's date means this entry lost its score.
    if (third && !(KindOf(*third) != LineKind::kNumber && IsDateText(ValueOf(*third)))) {
      entry.score = ToLong(KindOf(*third) == LineKind::kQuoted ? ValueOf(*third) : *third);
      ++i;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string FormatScoreEntry(const ScoreEntry& entry) {
  return "\"" + entry.date + "\"\r\n\"" + entry.name + "\"\r\n" + BareNumber(entry.score) + "\r\n";
}

std::string FormatScoreFile(const std::vector<ScoreEntry>& entries) {
  std::string out;
  for (const auto& entry : entries) out += FormatScoreEntry(entry);
  return out;
}

std::string ScoreText(long long score) {
  std::string text = NumberText(score);
  if (text.size() < 8) text.insert(0, 8 - text.size(), ' ');
  return text;
}

}  // namespace common
