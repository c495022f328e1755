#pragma once
// What the readers and writers need from the outside world, so that they stay pure:
// the door supplies an implementation over the real file system (DOS path resolution,
// atomic rewrites), tests one over a map of files.
#include <cstdint>
#include <optional>
#include <string>

namespace dropfile {

class DropFileIo {
 public:
  virtual ~DropFileIo() = default;
  // True when an ordinary file matches the (DOS) path.
  virtual bool Exists(const std::string& path) = 0;
  // The file's first `max_bytes` bytes (all of it when shorter); throws
  // common::BasicError (53, 70, ...) when it cannot be read. Drop files come from outside
  // the door, so none is ever read whole whatever its size.
  virtual std::string Read(const std::string& path, size_t max_bytes) = 0;
  // `size` bytes at `offset`; fewer at the end of the file. Throws like Read.
  virtual std::string ReadAt(const std::string& path, uint64_t offset, size_t size) = 0;
  // Replaces the whole file atomically. Throws common::BasicError.
  virtual void Write(const std::string& path, const std::string& bytes) = 0;
  // Writes bytes at an offset in place, nothing else of the file changes.
  virtual void WriteAt(const std::string& path, uint64_t offset, const std::string& bytes) = 0;
  // An environment variable; empty when unset.
  virtual std::string Env(const std::string& name) = 0;
};

}  // namespace dropfile
