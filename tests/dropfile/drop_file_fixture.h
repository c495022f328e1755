#pragma once
// Reading a drop file held in memory, and the file's lines as the writer left them.
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/text.h"
#include "dropfile/dispatch.h"
#include "support/memory_drop_file_io.h"

namespace dropfile_testing {

inline const common::CivilTime kNow{2026, 12, 22, 14, 20, 30, 0};

struct Loaded {
  dropfile::CallerRecord record;
  dropfile::ReadOutcome outcome;
};

inline std::string CrLf(const std::vector<std::string>& lines) {
  return common::JoinCrLf(lines);
}

inline std::string Lf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Puts the file at `path` and reads it as the start-up does, normalisation included.
inline Loaded Load(testing_support::MemoryDropFileIo& io, const std::string& path,
                   const std::string& bytes, std::vector<std::string> config_lines = {}) {
  io.files[path] = bytes;
  Loaded loaded;
  loaded.record.dropfile_path = path;
  size_t next = 0;
  const dropfile::ConfigLineSource config = [&]() -> std::optional<std::string> {
    if (next >= config_lines.size()) return std::nullopt;
    return config_lines[next++];
  };
  loaded.outcome = dropfile::ReadDropFile(loaded.record, io, config, kNow);
  dropfile::CallerRecord& r = loaded.record;
  if (r.first_name.empty()) {
    const size_t blank = r.caller_name.find(' ');
    if (blank != std::string::npos) r.first_name = r.caller_name.substr(0, blank);
  }
  r.local_mode = r.baud_text == "LOCAL" ? 1 : 0;
  return loaded;
}

inline Loaded Load(const std::string& path, const std::string& bytes,
                   std::vector<std::string> config_lines = {}) {
  testing_support::MemoryDropFileIo io;
  return Load(io, path, bytes, std::move(config_lines));
}

// Writes the record back and gives the file's lines (which must all end in CR LF).
inline std::vector<std::string> WriteBack(testing_support::MemoryDropFileIo& io,
                                          const dropfile::CallerRecord& record) {
  const dropfile::WriteOutcome outcome = dropfile::WriteDropFile(record, io, kNow);
  if (outcome.status != dropfile::WriteOutcome::Status::kOk) return {"<write failed>"};
  const std::string& bytes = io.files[record.dropfile_path];
  if (bytes != common::JoinCrLf(common::SplitLines(bytes))) return {"<not CR LF>"};
  return common::SplitLines(bytes);
}

}  // namespace dropfile_testing
