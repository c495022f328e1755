#include "league/mail/inbound.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "league/files/failure.h"

namespace league {

namespace {

bool SafeNameByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '.' || c == '_';
}

// "<tag>-...<extension>" or "<tag>-...<extension>.<digits>", in any case.
bool IsPacketName(std::string_view name, std::string_view tag, std::string_view extension) {
  if (name.size() <= tag.size() + 1 + extension.size()) return false;
  if (!std::all_of(name.begin(), name.end(), SafeNameByte)) return false;
  const std::string lower = common::ToLower(name);
  if (lower.compare(0, tag.size(), tag) != 0 || lower[tag.size()] != '-') return false;
  size_t end = lower.size();
  const size_t last_dot = lower.rfind('.');
  if (last_dot != std::string::npos && last_dot + 1 < lower.size() &&
      std::all_of(lower.begin() + static_cast<long>(last_dot) + 1, lower.end(),
                  [](char c) { return c >= '0' && c <= '9'; }))
    end = last_dot;
  return end >= extension.size() &&
         lower.compare(end - extension.size(), extension.size(), extension) == 0;
}

}  // namespace

std::string PacketTag(std::string_view league) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : league) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string StandingsFileName(std::string_view league, const Address& from, Month month) {
  char yyyymm[16];
  std::snprintf(yyyymm, sizeof yyyymm, "%04d%02d", month.year % 10000, month.month % 100);
  return PacketTag(league) + "-" + AddressStem(from) + "-" + yyyymm +
         std::string(kStandingsExtension);
}

std::string TableFileName(std::string_view league, const Address& to, uint64_t sequence) {
  return PacketTag(league) + "-" + AddressStem(to) + "-" + std::to_string(sequence) +
         std::string(kTableExtension);
}

std::vector<fs::path> ListInbound(const fs::path& inbound, std::string_view league,
                                  std::string_view extension) {
  DIR* dir = opendir(inbound.empty() ? "." : inbound.c_str());
  if (dir == nullptr)
    throw Failure("cannot read the inbound " + inbound.string() + ": " + std::strerror(errno));
  const std::string tag = PacketTag(league);
  std::vector<fs::path> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (IsPacketName(name, tag, extension)) found.push_back(inbound / std::string(name));
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

std::string ReadBounded(const fs::path& path, size_t limit) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) throw Refused("not a plain file (a link)");
    throw Refused(std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw Refused("not a plain file");
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    close(fd);
    throw Refused("oversized: " + std::to_string(st.st_size) + " bytes, more than " +
                  std::to_string(limit));
  }
  // Room for the size the file has now, and a byte more to see one that grows past it.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t done = 0;
  while (done <= limit) {
    if (done == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit + 1));
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      close(fd);
      throw Refused(std::string("cannot be read: ") + std::strerror(saved));
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (done > limit) throw Refused("oversized: more than " + std::to_string(limit) + " bytes");
  bytes.resize(done);
  return bytes;
}

fs::path MoveToBad(const fs::path& file) {
  const fs::path folder = kBadFolder;
  std::error_code ec;
  fs::create_directory(folder, ec);
  if (!fs::is_directory(folder))
    throw Failure("cannot make the folder " + folder.string() + " for bad packets");
  const std::string name = file.filename().string();
  fs::path target = folder / name;
  for (int n = 1; fs::exists(fs::symlink_status(target)); ++n)
    target = folder / (name + "." + std::to_string(n));
  if (rename(file.c_str(), target.c_str()) == 0) return target;
  if (errno != EXDEV)
    throw Failure("cannot move " + file.string() + " to " + target.string() + ": " +
                  std::strerror(errno));
  // Another file system: a copy, then the inbound's file goes. A link is moved as such.
  fs::copy(file, target, fs::copy_options::copy_symlinks, ec);
  if (ec)
    throw Failure("cannot copy " + file.string() + " to " + target.string() + ": " + ec.message());
  if (unlink(file.c_str()) != 0 && errno != ENOENT)
    throw Failure("cannot remove " + file.string() + ": " + std::strerror(errno));
  return target;
}

}  // namespace league
