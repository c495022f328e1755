/*
 * Keeps the boards' signed standings, one file per month and board, and beside them the hub's
 * state file. Store writes a packet and notes its path in stored_this_run_; ForEachStandings later
 * checks the signature of the files not noted there, then passes their entries on. A standings
 * file that is refused costs a log line and is passed over, or is reported as BrokenStandings,
 * while trouble with the state or with making or removing a month's folder ends in a Failure.
 */
#include "league/hub/hub_store.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "common/basic_error.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/files/trusted_files.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/packet/signed_packet.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// The hub's state: a line a member and a month; megabytes are more than any league needs.
constexpr size_t kMaxStateBytes = 4 * 1024 * 1024;

// Why the stored packet is not the board's standings of the month signed by its key;
// empty when it is. Nothing of the body is read before the signature holds.
std::string StoredProblem(std::string_view bytes, Month month, const Address& board,
                          const PublicKey& key) {
  const auto packet = SplitSignedPacket(bytes);
  if (!packet) return "it is unsigned";
  // The packet names its own signer, so a signature that holds proves nothing about the board
  // until that signer is found equal to the board's key.
  if (packet->signer != key || !SignatureHolds(*packet)) return "its signature does not hold";
  try {
    const PacketHeader h = ParseHeader(packet->body);
    if (h.kind != "standings" || h.from != board || h.month != month)
      return "it is not that board's standings of that month";
  } catch (const Refused& r) {
    return r.what();
  }
  return {};
}

}  // namespace

HubStore::HubStore(fs::path root) : root_(std::move(root)) {
  CheckTrustedFolder(root_, true);
}

fs::path HubStore::StandingsPath(Month month, const Address& board) const {
  return root_ / MonthText(month) / (AddressStem(board) + std::string(kStandingsExtension));
}

std::optional<uint64_t> HubStore::StoredSequence(Month month, const Address& board,
                                                 const PublicKey& key, const common::CivilTime& now,
                                                 EventLog& log) const {
  const fs::path path = StandingsPath(month, board);
  if (!platform::FactsOfName(path)) return std::nullopt;
  std::string problem;
  try {
    const std::string bytes = ReadBounded(path, kMaxPacketBytes);
    problem = StoredProblem(bytes, month, board, key);
    if (problem.empty()) {
      // The entries are dropped, but the body is still parsed to its end: a file with a good
      // header and a bad entry further on must not count as stored. The split needs no test here,
      // as StoredProblem has already made it on the same bytes.
      const Standings s =
          ParseStandings(SplitSignedPacket(bytes)->body, [](const StandingsEntryView&) {});
      if (s.sequence <= SequenceBound(now)) return s.sequence;
      problem = "its sequence " + std::to_string(s.sequence) + " is past this board's bound";
    }
  } catch (const Refused& r) {
    problem = r.what();
  }
  log.Line("the stored " + path.string() + " is replaced by what comes: " + problem);
  return std::nullopt;
}

void HubStore::Store(Month month, const Address& board, std::string_view packet) const {
  const fs::path path = StandingsPath(month, board);
  // Finding the folder there is the usual case, from the month's second board on. One level is
  // enough, since the constructor has seen to the root.
  if (mkdir(path.parent_path().c_str(), 0755) != 0 && errno != EEXIST)
    throw Failure("cannot make " + path.parent_path().string() + ": " + std::strerror(errno));
  PutBytesAs(path, packet, FileMode::kOwn);
  // Noted only once the write has returned, so a write that throws does not spare the file its
  // signature check. The path must be built from root_ as ForEachStandings builds its own, because
  // the set compares paths as text and not as files.
  stored_this_run_.insert(path);
}

std::vector<Month> HubStore::Months() const {
  std::vector<Month> months;
  std::error_code ec;
  // With ec given, a root that cannot be opened yields an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    if (!entry.is_directory()) continue;
    if (const auto month = ParseMonth(entry.path().filename().string())) months.push_back(*month);
  }
  std::sort(months.begin(), months.end());
  return months;
}

void HubStore::RemoveMonth(Month month) const {
  std::error_code ec;
  // A folder that is already gone is no error, so a month can be removed again after a run that
  // was cut short.
  fs::remove_all(root_ / MonthText(month), ec);
  if (ec)
    throw Failure("cannot remove " + (root_ / MonthText(month)).string() + ": " + ec.message());
}

void HubStore::ForEachStandings(
    Month month, const MemberKeys& keys, const std::set<fs::path>& skip,
    const std::function<void(const Address&, const StandingsEntryView&)>& entry,
    const std::function<void(const Standings&)>& board, EventLog& log) const {
  const fs::path folder = root_ / MonthText(month);
  std::vector<std::pair<Address, fs::path>> files;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    // A name that is nothing but the extension has no address in it, and the length test also
    // keeps the subtraction below from wrapping around.
    if (name.size() <= kStandingsExtension.size() ||
        name.compare(name.size() - kStandingsExtension.size(), kStandingsExtension.size(),
                     kStandingsExtension) != 0)
      continue;
    const auto address = ParseAddressStem(name.substr(0, name.size() - kStandingsExtension.size()));
    if (address && keys.count(*address) && !skip.count(item.path()))
      files.emplace_back(*address, item.path());
  }
  // A folder is listed in no fixed order; sorting by address makes the order of the calls the same
  // on each run.
  std::sort(files.begin(), files.end());
  for (const auto& [address, path] : files) {
    std::string bytes;
    std::string problem;
    try {
      bytes = ReadBounded(path, kMaxPacketBytes);
      if (!stored_this_run_.count(path))
        problem = StoredProblem(bytes, month, address, keys.at(address));
      else if (!SplitSignedPacket(bytes))
        problem = "it is unsigned";
    } catch (const Refused& r) {
      problem = r.what();
    }
    if (!problem.empty()) {
      log.Line("left out the stored " + path.string() + ": " + problem);
      continue;
    }
    const std::string_view body = SplitSignedPacket(bytes)->body;
    bool handed_out = false;
    try {
      const Standings standings =
          ParseStandings(body, [&, a = address](const StandingsEntryView& e) {
            // Set before the call, so that a Refused thrown by `entry` itself also counts as
            // handed out.
            handed_out = true;
            entry(a, e);
          });
      board(standings);
    } catch (const Refused& r) {
      // What `entry` has received cannot be taken back. A body refused at its third entry has
      // already given two, so the caller must start over with this path in `skip`; one refused
      // before its first entry is just logged and left out.
      if (handed_out) throw BrokenStandings(path, r.what());
      log.Line("left out the stored " + path.string() + ": " + r.what());
    }
  }
}

HubState HubStore::ReadState() const {
  const fs::path path = root_ / "STATE";
  try {
    const auto file = platform::ReadPlainFileIfThere(path, kMaxStateBytes);
    return file ? ParseHubState(file->bytes) : HubState{};
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the hub's state: ") + e.what());
  }
}

// The state replaces the file's whole content: a caller changes the state it has read and passes
// all of it back, or the other lines are lost.
void HubStore::WriteState(const HubState& state) const {
  try {
    platform::WriteFileAtomic(root_ / "STATE", FormatHubState(state));
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot write the hub's state: ") + e.what());
  }
}

}  // namespace league
