#include "league/hub/hub_store.h"

#include <stdio.h>

#include <algorithm>
#include <system_error>

#include "common/basic_error.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/packet/signed_packet.h"
#include "platform/files/files.h"

namespace league {

HubStore::HubStore(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  fs::create_directory(root_, ec);
  if (!fs::is_directory(root_)) throw Failure("cannot make the hub's folder " + root_.string());
}

fs::path HubStore::StandingsPath(Month month, const Address& board) const {
  return root_ / MonthText(month) / (AddressStem(board) + std::string(kStandingsExtension));
}

std::optional<uint64_t> HubStore::StoredSequence(Month month, const Address& board) const {
  const fs::path path = StandingsPath(month, board);
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  try {
    const std::string bytes = ReadBounded(path, kMaxPacketBytes);
    const auto packet = SplitSignedPacket(bytes);
    if (!packet) return std::nullopt;
    return ParseHeader(packet->body).sequence;
  } catch (const Refused&) {
    return std::nullopt;  // damaged: whatever comes next replaces it
  }
}

void HubStore::Store(Month month, const Address& board, std::string_view packet) const {
  const fs::path path = StandingsPath(month, board);
  std::error_code ec;
  fs::create_directory(path.parent_path(), ec);
  PutBytesAs(path, packet);
}

bool HubStore::StoreFrom(Month month, const Address& board, const fs::path& file,
                         std::string_view packet) const {
  const fs::path path = StandingsPath(month, board);
  std::error_code ec;
  fs::create_directory(path.parent_path(), ec);
  if (rename(file.c_str(), path.c_str()) == 0) return true;
  PutBytesAs(path, packet);
  return false;
}

std::vector<Month> HubStore::Months() const {
  std::vector<Month> months;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    if (!entry.is_directory()) continue;
    if (const auto month = ParseMonth(entry.path().filename().string())) months.push_back(*month);
  }
  std::sort(months.begin(), months.end());
  return months;
}

void HubStore::RemoveMonth(Month month) const {
  std::error_code ec;
  fs::remove_all(root_ / MonthText(month), ec);
  if (ec)
    throw Failure("cannot remove " + (root_ / MonthText(month)).string() + ": " + ec.message());
}

void HubStore::ForEachStandings(
    Month month, const MemberKeys& keys,
    const std::function<void(const Address&, const StandingsEntryView&)>& entry,
    const std::function<void(const Standings&)>& board, EventLog& log) const {
  const fs::path folder = root_ / MonthText(month);
  std::vector<std::pair<Address, fs::path>> files;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    if (name.size() <= kStandingsExtension.size() ||
        name.compare(name.size() - kStandingsExtension.size(), kStandingsExtension.size(),
                     kStandingsExtension) != 0)
      continue;
    const auto address = ParseAddressStem(name.substr(0, name.size() - kStandingsExtension.size()));
    if (address && keys.count(*address)) files.emplace_back(*address, item.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& [address, path] : files) {
    std::string bytes;
    std::optional<SignedPacket> packet;
    try {
      bytes = ReadBounded(path, kMaxPacketBytes);
      packet = SplitSignedPacket(bytes);
      if (!packet || packet->signer != keys.at(address) || !SignatureHolds(*packet))
        throw Refused("its signature does not hold");
    } catch (const Refused& r) {
      log.Line("left out the damaged " + path.string() + ": " + r.what());
      continue;
    }
    try {
      const Standings standings = ParseStandings(
          packet->body, [&, a = address](const StandingsEntryView& e) { entry(a, e); });
      if (standings.from != address || standings.month != month)
        throw Refused("it is not that board's standings of that month");
      board(standings);
    } catch (const Refused& r) {
      throw Failure("the hub's " + path.string() + " cannot be read: " + r.what());
    }
  }
}

HubState HubStore::ReadState() const {
  const fs::path path = root_ / "STATE";
  std::error_code ec;
  if (!fs::exists(path, ec)) return {};
  try {
    return ParseHubState(platform::ReadWholeFile(path));
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the hub's state: ") + e.what());
  }
}

void HubStore::WriteState(const HubState& state) const {
  try {
    platform::WriteFileAtomic(root_ / "STATE", FormatHubState(state));
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot write the hub's state: ") + e.what());
  }
}

}  // namespace league
