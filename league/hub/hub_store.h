#pragma once
// The hub's folder VARNHUB in its door's directory:
//   STATE                     what the hub remembers (hub_state.h)
//   TABLE.VLT                 the current league table, signed, as members get it
//   2026-12/21-1-101.vls      each board's latest standings of each open month: the
//                             packet as it came, signature and all
// A month's folder goes once the month is closed. The folder must be a trusted one (the
// running user's, no link, written by nobody else), else the run ends at once.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "league/hub/hub_state.h"
#include "league/hub/members.h"
#include "league/packet/packet.h"
#include "league/run/event_log.h"

namespace league {

namespace fs = std::filesystem;

inline constexpr std::string_view kHubFolder = "VARNHUB";

// A stored standings file whose body was refused after some of its entries were handed
// out (ForEachStandings).
struct BrokenStandings : std::runtime_error {
  BrokenStandings(fs::path file, const std::string& why)
      : std::runtime_error(why), path(std::move(file)) {}
  fs::path path;
};

class HubStore {
 public:
  // Made when missing; Failure unless a trusted folder (trusted_files.h): a folder
  // another user made or may write could hold a state or standings of theirs.
  explicit HubStore(fs::path root = fs::path(kHubFolder));
  const fs::path& root() const { return root_; }

  fs::path StandingsPath(Month month, const Address& board) const;
  // The sequence number of the board's stored standings of the month: read only from a
  // stored file whose signature holds for the board's `key`, that is that board's
  // standings of that month, whole, and whose sequence is within the bound at `now`
  // (SequenceBound). nullopt when there is none, or (with a log line) when the stored
  // file is not what it should be: what comes next replaces it.
  std::optional<uint64_t> StoredSequence(Month month, const Address& board, const PublicKey& key,
                                         const common::CivilTime& now, EventLog& log) const;
  // The packet's bytes, as they were checked, kept as the board's standings (written
  // whole by the hub itself, never a file moved in by its name; not flushed yet). The
  // caller has checked them: the merges of this run do not check them again.
  void Store(Month month, const Address& board, std::string_view packet) const;
  std::vector<Month> Months() const;  // the month folders, oldest first
  void RemoveMonth(Month month) const;
  // Every stored standings of the month of a board in `keys` but those in `skip`, in
  // board order, its signature checked again (unless this run stored it, from bytes it had
  // checked, in a folder nobody else may write): each entry to `entry` as it is read, then
  // the board's standings without their entries to `board`. A stored file that is not
  // what it should be (damaged, another key's, another board's or month's) is left out
  // with a log line; one whose body fails after entries were handed out throws
  // BrokenStandings, so that the caller starts again without it. Never a Failure.
  void ForEachStandings(Month month, const MemberKeys& keys, const std::set<fs::path>& skip,
                        const std::function<void(const Address&, const StandingsEntryView&)>& entry,
                        const std::function<void(const Standings&)>& board, EventLog& log) const;

  fs::path TablePath() const { return root_ / "TABLE.VLT"; }
  HubState ReadState() const;  // a fresh state when there is none yet
  void WriteState(const HubState& state) const;

 private:
  fs::path root_;
  // What this run stored: checked before it was written (a merge of a thousand boards
  // need not check a thousand signatures twice).
  mutable std::set<fs::path> stored_this_run_;
};

}  // namespace league
