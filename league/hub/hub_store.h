#pragma once
// The hub's folder VARNHUB in its door's directory:
//   STATE                     what the hub remembers (hub_state.h)
//   TABLE.VLT                 the current league table, signed, as members get it
//   2026-12/21-1-101.vls      each board's latest standings of each open month: the
//                             packet as it came, signature and all
// A month's folder goes once the month is closed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "league/hub/hub_state.h"
#include "league/hub/members.h"
#include "league/packet/packet.h"
#include "league/run/event_log.h"

namespace league {

namespace fs = std::filesystem;

inline constexpr std::string_view kHubFolder = "VARNHUB";

class HubStore {
 public:
  explicit HubStore(fs::path root = fs::path(kHubFolder));  // made when missing
  const fs::path& root() const { return root_; }

  fs::path StandingsPath(Month month, const Address& board) const;
  // The sequence number of the board's stored standings of the month; nullopt when none.
  std::optional<uint64_t> StoredSequence(Month month, const Address& board) const;
  // The packet's bytes kept as the board's standings (whole; not flushed yet).
  void Store(Month month, const Address& board, std::string_view packet) const;
  // The same for a packet from the inbound: the file itself is moved in when the inbound
  // is on the same file system (true), else its bytes are written (false: the inbound's
  // file is still there).
  bool StoreFrom(Month month, const Address& board, const fs::path& file,
                 std::string_view packet) const;
  std::vector<Month> Months() const;  // the month folders, oldest first
  void RemoveMonth(Month month) const;
  // Every stored standings of the month of a board in `keys`, in board order, its
  // signature checked again (a file damaged on the hub's own disk is left out with a log
  // line): each entry to `entry` as it is read, then the board's standings without their
  // entries to `board`. The packet was read whole when the hub took it; one that cannot
  // be read now, its signature holding, ends the run (Failure) before anything is made
  // of what it gave.
  void ForEachStandings(Month month, const MemberKeys& keys,
                        const std::function<void(const Address&, const StandingsEntryView&)>& entry,
                        const std::function<void(const Standings&)>& board, EventLog& log) const;

  fs::path TablePath() const { return root_ / "TABLE.VLT"; }
  HubState ReadState() const;  // a fresh state when there is none yet
  void WriteState(const HubState& state) const;

 private:
  fs::path root_;
};

}  // namespace league
