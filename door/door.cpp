#include "door/door.h"

#include "platform/os/system.h"

namespace door {

namespace {

// Drop files on the real file system: DOS paths resolved in any case, whole files
// replaced as the BBS reads them (through links, atomically where the links allow),
// records written in place.
class FileSystemDropFileIo : public dropfile::DropFileIo {
 public:
  bool Exists(const std::string& path) override {
    const auto found = platform::ResolveExisting(path);
    return found && platform::fs::is_regular_file(*found);
  }
  std::string Read(const std::string& path, size_t max_bytes) override {
    return platform::ReadAt(Existing(path), 0, max_bytes);
  }
  std::string ReadAt(const std::string& path, uint64_t offset, size_t size) override {
    return platform::ReadAt(Existing(path), offset, size);
  }
  void Write(const std::string& path, const std::string& bytes) override {
    platform::ReplaceFileContents(platform::ResolveForWrite(path), bytes);
  }
  void WriteAt(const std::string& path, uint64_t offset, const std::string& bytes) override {
    platform::WriteAt(Existing(path), offset, bytes);
  }
  std::string Env(const std::string& name) override { return platform::GetEnv(name); }

 private:
  static platform::fs::path Existing(const std::string& path) {
    const auto found = platform::ResolveExisting(path);
    if (!found) throw common::BasicError(common::error::kFileNotFound, "not found: " + path);
    return *found;
  }
};

}  // namespace

std::unique_ptr<dropfile::DropFileIo> MakeFileSystemDropFileIo() {
  return std::make_unique<FileSystemDropFileIo>();
}

Door::Door(platform::Clock& c, platform::LocalConsole& lc)
    : clock(c),
      console(lc),
      make_line([](bool fossil) {
        return fossil ? platform::MakeStdioLine() : platform::MakeSerialLine();
      }),
      dropfile_io(MakeFileSystemDropFileIo()),
      run_shell([] { return platform::RunInteractiveShell(); }) {}

Door::~Door() = default;

}  // namespace door
