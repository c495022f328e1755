#pragma once
// Drop files in memory for tests: a map of exact paths to bytes and a map of environment
// variables. Every Write and WriteAt is recorded; a path can be made to fail its writes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/basic_error.h"
#include "dropfile/drop_file_io.h"

namespace testing_support {

class MemoryDropFileIo : public dropfile::DropFileIo {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> env;
  std::set<std::string> failing_writes;        // Write/WriteAt to these paths throw
  int write_error = common::error::kDiskFull;  // the number they throw
  std::vector<std::string> writes;             // paths written, in order

  bool Exists(const std::string& path) override { return files.count(path) != 0; }

  std::string Read(const std::string& path, size_t max_bytes) override {
    return Existing(path).substr(0, max_bytes);
  }

  std::string ReadAt(const std::string& path, uint64_t offset, size_t size) override {
    const std::string& bytes = Existing(path);
    if (offset >= bytes.size()) return {};
    return bytes.substr(static_cast<size_t>(offset), size);
  }

  void Write(const std::string& path, const std::string& bytes) override {
    FailIfAsked(path);
    files[path] = bytes;
    writes.push_back(path);
  }

  void WriteAt(const std::string& path, uint64_t offset, const std::string& bytes) override {
    FailIfAsked(path);
    std::string& file = Existing(path);
    const size_t at = static_cast<size_t>(offset);
    if (file.size() < at + bytes.size()) file.resize(at + bytes.size(), '\0');
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    writes.push_back(path);
  }

  std::string Env(const std::string& name) override {
    const auto found = env.find(name);
    return found == env.end() ? std::string() : found->second;
  }

 private:
  std::string& Existing(const std::string& path) {
    const auto found = files.find(path);
    if (found == files.end()) {
      throw common::BasicError(common::error::kFileNotFound, "not found: " + path);
    }
    return found->second;
  }
  void FailIfAsked(const std::string& path) {
    if (failing_writes.count(path) != 0) throw common::BasicError(write_error, "write failed");
  }
};

}  // namespace testing_support
