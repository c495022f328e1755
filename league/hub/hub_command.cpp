// varnleague hub: the league's month on the hub. One run, in this order, so that a run
// cut short anywhere (a crash, a power loss) loses nothing and sends nothing twice when
// it is run again:
//  1. tables an earlier run put into outbounds but had not listed are listed (delivery.h);
//  2. the hub's own standings, and every member packet of the inbound that is newer
//     than what the hub has of that board and month, are kept in VARNHUB (the bytes that
//     were checked, written by the hub; the inbound's file stays until step 6), also those
//     of a month this run is about to close; refused packets go to bad/;
//  3. months whose end has passed are closed: their winner noted;
//  4. the table of the current month is made from what VARNHUB holds; when it says
//     something new it gets the next sequence number and is written; everything reaches
//     the disk and STATE notes it;
//  5. the table goes to every member that has not got it (delivery.h);
//  6. only then are the inbound's packets removed (each while it is still the file that
//     was read: what took its name since is left for the next run), and the closed
//     months' folders.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "league/files/failure.h"
#include "league/files/limits.h"
#include "league/hub/delivery.h"
#include "league/hub/hub_command.h"
#include "league/hub/hub_store.h"
#include "league/hub/members.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/member/board_files.h"
#include "league/member/local_standings.h"
#include "league/packet/keys.h"
#include "league/packet/merge.h"
#include "league/packet/open_packet.h"
#include "league/packet/signed_packet.h"
#include "league/run/run_lock.h"

namespace league {

namespace {

// The league's months up to which a run on `now` closes: the month before, once its
// following 1st has passed (on the 1st members still send that month's last standings).
Month CloseThrough(const common::CivilTime& now) {
  const Month previous = PreviousMonth(MonthOf(now));
  return now.day == 1 ? PreviousMonth(previous) : previous;
}

struct Merged {
  std::vector<TableEntry> entries;
  std::vector<BoardName> boards;
};

// Every board's standings of the month, ranked, the best `limit` kept.
Merged MergeMonth(const HubStore& store, Month month, const MemberKeys& keys, size_t limit,
                  EventLog& log) {
  // A stored file that fails half-way is left out, and the month merged again without
  // it: what it handed out before it failed counts for nothing.
  std::set<fs::path> skip;
  for (;;) {
    TopEntries top(limit);
    Merged merged;
    try {
      store.ForEachStandings(
          month, keys, skip,
          [&](const Address& board, const StandingsEntryView& e) {
            top.Offer(e.score, e.date, board, e.name);
          },
          [&](const Standings& s) {
            merged.boards.push_back({s.from, s.board});
          },
          log);
    } catch (const BrokenStandings& broken) {
      log.Line("left out the stored " + broken.path.string() + ": " + broken.what());
      skip.insert(broken.path);
      continue;
    }
    merged.entries = top.TakeRanked();
    return merged;
  }
}

Table MakeTable(const HubStore& store, const LeagueConfig& config, const MemberKeys& keys,
                const HubState& state, Month month, EventLog& log) {
  Merged merged = MergeMonth(store, month, keys, kMaxEntries, log);
  Table t;
  t.league = config.league;
  t.from = config.address;
  t.month = month;
  t.boards = std::move(merged.boards);
  t.entries = std::move(merged.entries);
  if (!state.winners.empty()) {
    const HubWinner& last = state.winners.front();
    t.winner = last.winner;
    if (std::none_of(t.boards.begin(), t.boards.end(),
                     [&](const BoardName& b) { return b.address == last.winner.board; }))
      t.boards.push_back({last.winner.board, last.board_name});
  }
  std::sort(t.boards.begin(), t.boards.end(),
            [](const BoardName& a, const BoardName& b) { return a.address < b.address; });
  if (t.boards.size() > kMaxBoards) throw Failure("more boards than a table may name");
  return t;
}

// The inbound's packets taken, each while it is still the file that was read.
void RemoveFromInbound(const std::vector<std::pair<fs::path, platform::FileFacts>>& files,
                       EventLog& log) {
  for (const auto& [file, facts] : files)
    if (!RemoveIfUnchanged(file, facts))
      log.Line("left " + file.filename().string() +
               " in the inbound: another file took its name after it was read");
}

// The next table's sequence number: after the last, unless that one is past this board's
// bound (its clock was set back since, or STATE says what no member would take): then
// the count starts again from the clock.
uint64_t NextTableSequence(uint64_t last, const common::CivilTime& now, EventLog& log) {
  const uint64_t clock = static_cast<uint64_t>(std::max<int64_t>(EpochSeconds(now), 1));
  const uint64_t next = std::max<uint64_t>(last + 1, clock);
  if (next <= SequenceBound(now)) return next;
  log.Line("the last table's sequence " + std::to_string(last) + " is more than " +
           std::to_string(kFutureToleranceHours) +
           " hours past this board's clock: the count starts again from the clock");
  return clock;
}

}  // namespace

std::string RunHub(const LeagueConfig& config, platform::Clock& clock, EventLog& log,
                   const HubHooks& hooks) {
  if (!config.IsHub())
    throw Failure("this board is not the hub (Address " + AddressText(config.address) + ", Hub " +
                  AddressText(config.hub) + "): run send and receive here");
  const auto lock = TakeRunLock(clock);
  const KeyPair keys = ReadSecretKeyFile(config.secret_key);
  MemberKeys members = ReadMembersFile(config.members);
  members.erase(config.address);  // the hub signs with its own key
  MemberKeys boards = members;    // whose standings count: the members and the hub
  boards[config.address] = keys.public_key;
  const HubStore store;
  CheckBadFolder();
  HubState state = store.ReadState();
  const common::CivilTime now = clock.Now();
  const Month current = MonthOf(now);
  const Month close_through = CloseThrough(now);
  std::optional<Month> closed = state.closed;
  if (!closed || *closed < close_through) closed = close_through;
  // What this run takes: every month it has not closed before, also the one it is about
  // to close (on the 2nd the inbound may hold the last standings sent on the 1st). A
  // first run takes the month it closes and none before.
  const Month taking_after = state.closed ? *state.closed : PreviousMonth(close_through);

  // 1. What a killed run left: its busy flags (the mailer would not send to those members
  // meanwhile), its half-written files, its tables not yet listed.
  for (const auto& [address, key] : members)
    ClearStaleFlag(NodeStem(config.outbound, config.outbound_zone, address));
  RemoveStaleTemporaries(
      NodeStem(config.outbound, config.outbound_zone, config.address).parent_path());
  RemoveStaleTemporaries(store.root());
  for (const Month m : store.Months()) RemoveStaleTemporaries(store.root() / MonthText(m));
  FinishLinking(state, store, config, log);

  // 2. The hub's own board, straight from its score file.
  const std::vector<common::ScoreEntry> scores = ReadLocalScores();
  std::vector<Month> own_months;
  for (const Month m : MonthsToReport(scores, now))
    if (m > taking_after) own_months.push_back(m);
  uint64_t own_sequence = TakeSequences(now, own_months.size());
  for (const Month m : own_months)
    store.Store(
        m, config.address,
        SignPacket(FormatStandings(LocalStandings(scores, config, m, now, own_sequence++)), keys));

  size_t accepted = 0, ignored = 0, refused = 0;
  std::vector<std::pair<fs::path, platform::FileFacts>> taken;
  for (const fs::path& file : ListInbound(config.inbound, config.league, kStandingsExtension)) {
    const std::string name = file.filename().string();
    try {
      // The bytes read are the ones checked and the ones kept: the file's name is not
      // looked at again (another file may stand there by now).
      const platform::PlainFile read = ReadPacketFile(file, kMaxPacketBytes);
      const Standings s = OpenStandings(read.bytes, members, config, now, taking_after);
      if (hooks.checked) hooks.checked(file);
      const auto stored = store.StoredSequence(s.month, s.from, members.at(s.from), now, log);
      taken.emplace_back(file, read.facts);
      if (stored && s.sequence <= *stored) {
        log.Line("ignored " + name + ": standings " + std::to_string(s.sequence) + " of " +
                 AddressText(s.from) + " for " + MonthText(s.month) + " are not newer than " +
                 std::to_string(*stored));
        ++ignored;
        continue;
      }
      // Removed from the inbound at the end, once the table made from it is out.
      store.Store(s.month, s.from, read.bytes);
      log.Line("took " + name + ": " + std::to_string(s.entry_count) + " players of " +
               AddressText(s.from) + " (" + s.board + ") for " + MonthText(s.month) +
               ", sequence " + std::to_string(s.sequence));
      ++accepted;
    } catch (const Refused& r) {
      const fs::path moved = MoveToBad(file);
      log.Line("refused " + name + " (now " + moved.string() + "): " + r.what());
      ++refused;
    }
  }

  // 3.
  std::vector<std::string> closings;
  for (const Month m : store.Months()) {
    if (m > close_through || (state.closed && m <= *state.closed)) continue;
    Merged best = MergeMonth(store, m, boards, 1, log);
    if (best.entries.empty()) continue;
    const TableEntry& top = best.entries.front();
    std::string board_name = AddressText(top.board);
    for (const BoardName& b : best.boards)
      if (b.address == top.board) board_name = b.name;
    state.winners.insert(state.winners.begin(),
                         {{m, top.score, top.date, top.board, top.name}, board_name});
    closings.push_back("closed " + MonthText(m) + ": the league's winner is " + top.name + " of " +
                       board_name + " with " + std::to_string(top.score));
    log.Line(closings.back());
  }
  state.closed = closed;

  // 4.
  Table table = MakeTable(store, config, boards, state, current, log);
  const std::string digest = ContentDigest(TableContent(table));
  std::error_code ec;
  const bool made = digest != state.table_digest || !fs::exists(store.TablePath(), ec);
  if (made) {
    table.sequence = NextTableSequence(state.table_sequence, now, log);
    table.sent = now;
    PutBytesAs(store.TablePath(), SignPacket(FormatTable(table), keys), FileMode::kOwn);
    state.table_sequence = table.sequence;
    state.table_digest = digest;
    log.Line("made the table of " + MonthText(current) + ", sequence " +
             std::to_string(table.sequence) + ": " + std::to_string(table.entries.size()) +
             " players of " + std::to_string(table.boards.size()) + " boards");
  } else {
    table.sequence = state.table_sequence;
  }
  SyncFileSystem(store.root());
  store.WriteState(state);
  // The hub's own door shows the table as its members do.
  if (KeptTableSequence(config) != state.table_sequence) {
    const std::string bytes = ReadBounded(store.TablePath(), kMaxPacketBytes);
    const auto signed_table = SplitSignedPacket(bytes);
    if (!signed_table)
      throw Failure("the hub's table " + store.TablePath().string() + " is damaged");
    KeepTable(ParseTable(signed_table->body), config, now);
  }

  // 5.
  std::vector<Address> member_list;
  for (const auto& [address, key] : members) member_list.push_back(address);
  const DeliveryResult delivery = DeliverTable(state, store, config, member_list);
  if (delivery.listed > 0)
    log.Line("listed table " + std::to_string(state.table_sequence) + " for " +
             std::to_string(delivery.listed) + " members");
  for (const Address& busy : delivery.busy)
    log.Line("the outbound of " + AddressText(busy) + " is busy: its table goes at the next run");

  // 6.
  log.Flush();
  RemoveFromInbound(taken, log);
  for (const Month m : store.Months())
    if (m <= *state.closed) store.RemoveMonth(m);

  std::string summary = std::to_string(accepted) + " standings taken, " + std::to_string(ignored) +
                        " ignored, " + std::to_string(refused) + " refused; table " +
                        std::to_string(state.table_sequence) + (made ? " (new)" : "") +
                        " listed for " + std::to_string(delivery.listed) + " members";
  if (!delivery.busy.empty())
    summary += ", " + std::to_string(delivery.busy.size()) + " busy (next run)";
  for (const std::string& c : closings) summary += "; " + c;
  return summary;
}

}  // namespace league
