#include "common/score_file.h"

#include "common/basic_number.h"
#include "common/text.h"

namespace common {

std::string QuotedValue(std::string_view line) {
  const size_t first = line.find('"');
  const size_t last = line.rfind('"');
  if (first == std::string_view::npos || last == first) return Trim(line);
  return std::string(line.substr(first + 1, last - first - 1));
}

std::vector<ScoreEntry> ParseScoreFile(std::string_view bytes) {
  const std::vector<std::string> lines = SplitLines(bytes);
  std::vector<ScoreEntry> entries;
  for (size_t i = 0; i + 1 < lines.size(); i += 3) {
    ScoreEntry entry;
    entry.date = QuotedValue(lines[i]);
    entry.name = QuotedValue(lines[i + 1]);
    if (i + 2 < lines.size()) entry.score = ToLong(lines[i + 2]);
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
