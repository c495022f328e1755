/*
 * Picks this league's packets out of the inbound by name, reads them within a size limit, and
 * takes them away again, by removal or into bad/. PacketTag joins the two directions: the names
 * made for sending start with it, and ListInbound selects by it. Listing looks at names alone, so
 * what a file really is comes out in ReadPacketFile, which throws Refused for a file it will not
 * take. The facts it returns go to RemoveIfUnchanged once the packet is dealt with; a refused one
 * can go to MoveToBad. Failure, in contrast to Refused, reports a folder or file operation that
 * did not work.
 */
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
#include "league/files/limits.h"
#include "league/files/trusted_files.h"
#include "league/mail/outbound.h"

namespace league {

namespace {

bool SafeNameByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '.' || c == '_';
}

// "<tag>-...<extension>" or "<tag>-...<extension>.<digits>", in any case.
bool IsPacketName(std::string_view name, std::string_view tag, std::string_view extension) {
  // Strictly longer than its fixed parts, so something stands between the "-" and the end, and the
  // index tag.size() below is in range.
  if (name.size() <= tag.size() + 1 + extension.size()) return false;
  if (!std::all_of(name.begin(), name.end(), SafeNameByte)) return false;
  const std::string lower = common::ToLower(name);
  if (lower.compare(0, tag.size(), tag) != 0 || lower[tag.size()] != '-') return false;
  size_t end = lower.size();
  const size_t last_dot = lower.rfind('.');
  // "0a1b2c3d-x.vls.1": the last dot is at 14 with only digits after it, so end is 14 and the
  // extension is compared at 10 to 13. A name ending in a bare dot has no number and keeps its
  // full length.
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
    // Through uint8_t, so that a byte above 127 is not sign-extended and the tag is the same
    // whether char is signed or not.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string StandingsFileName(std::string_view league, const Address& from, Month month) {
  char yyyymm[16];
  // The remainders bound the width: year 2026 and month 12 give "202612", and no value overruns
  // the buffer.
  std::snprintf(yyyymm, sizeof yyyymm, "%04d%02d", month.year % 10000, month.month % 100);
  return PacketTag(league) + "-" + AddressStem(from) + "-" + yyyymm +
         std::string(kStandingsExtension);
}

// The sequence has no leading zeros, so name order is number order only among sequences of equal
// length: "-10.vlt" sorts before "-9.vlt".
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
  // readdir gives no particular order; sorting makes runs over the same files go the same way.
  std::sort(found.begin(), found.end());
  return found;
}

platform::PlainFile ReadPacketFile(const fs::path& path, size_t limit) {
  try {
    return platform::ReadPlainFile(path, limit);
  } catch (const platform::PlainFileError& e) {
    switch (e.problem()) {
      case platform::PlainFileProblem::kLink:
        throw Refused("not a plain file (a link)");
      case platform::PlainFileProblem::kNotPlain:
        throw Refused("not a plain file");
      case platform::PlainFileProblem::kTooLarge: {
        // The size is asked for again just for the message. The file may have gone or shrunk
        // meanwhile, and then the text without a size is used.
        const auto facts = platform::FactsOfName(path);
        if (facts && static_cast<uint64_t>(facts->size) > limit)
          throw Refused("oversized: " + std::to_string(facts->size) + " bytes, more than " +
                        std::to_string(limit));
        throw Refused("oversized: more than " + std::to_string(limit) + " bytes");
      }
      default:
        throw Refused(std::string("cannot be read: ") + e.what());
    }
  }
}

std::string ReadBounded(const fs::path& path, size_t limit) {
  return ReadPacketFile(path, limit).bytes;
}

bool RemoveIfUnchanged(const fs::path& path, const platform::FileFacts& read) {
  const auto now = platform::FactsOfName(path);
  if (!now) return true;  // gone already
  // A file that arrived under the same name after the read has not been processed, so it must
  // stay.
  if (!now->SameFile(read)) return false;
  if (unlink(path.c_str()) != 0 && errno != ENOENT)
    throw Failure("cannot remove " + path.string() + " from the inbound: " + std::strerror(errno));
  return true;
}

void CheckBadFolder() {
  CheckTrustedFolder(fs::path(kBadFolder), false);
}

fs::path MoveToBad(const fs::path& file) {
  const fs::path folder = kBadFolder;
  CheckTrustedFolder(folder, true);
  std::error_code ec;
  const std::string name = file.filename().string();
  fs::path target = folder / name;
  // symlink_status does not follow links, so a dangling link counts as a taken name too. With
  // "a.vls" and "a.vls.1" there, the file becomes "a.vls.2".
  for (int n = 1; fs::exists(fs::symlink_status(target)); ++n)
    target = folder / (name + "." + std::to_string(n));
  if (rename(file.c_str(), target.c_str()) == 0) return target;
  if (errno != EXDEV)
    throw Failure("cannot move " + file.string() + " to " + target.string() + ": " +
                  std::strerror(errno));
  // Another file system: a copy of what can be kept (a link as a link, a plain file up to
  // a packet's bound; a FIFO or a device not at all), then the inbound's entry goes.
  const auto facts = platform::FactsOfName(file);
  if (facts && S_ISLNK(facts->mode)) {
    fs::copy_symlink(file, target, ec);
  } else if (facts && S_ISREG(facts->mode)) {
    std::optional<platform::PlainFile> copy;
    try {
      // An oversized file is kept as its first kMaxPacketBytes bytes rather than not at all.
      copy = platform::ReadPlainFile(file, kMaxPacketBytes, {.cut_at_limit = true});
    } catch (const common::BasicError&) {
      // Turned into ec so that the check below throws before the unlink: a failed copy leaves the
      // original in the inbound.
      ec = std::make_error_code(std::errc::io_error);
    }
    if (copy) PutBytesAs(target, copy->bytes, FileMode::kOwn);
  }
  if (ec)
    throw Failure("cannot copy " + file.string() + " to " + target.string() + ": " + ec.message());
  if (unlink(file.c_str()) != 0 && errno != ENOENT)
    throw Failure("cannot remove " + file.string() + ": " + std::strerror(errno));
  return target;
}

}  // namespace league
