#pragma once
// What the league reads from outside and from its own files: a packet's signature line
// (before anything is verified), the standings and table bodies (a member may send any
// body it signs), VARNLEAG.CFG, the members file, the hub's state, and the files a member
// keeps for its door, and the league's web page made of them. Each reader returns or refuses
// (Refused, Failure); what it returns is written again and reads back the same; the standings read
// entry by entry give exactly the entries read whole.
//
// And what the league does with the mailer's folders: a hub's run and a member's receive
// on an inbound of any files (signed by a member's key, the hub's or none, as plain
// files, links or FIFOs) never end with anything but their summary, take or refuse every
// packet there, and keep no name with a terminal control; a flow file of any bytes gets
// a file listed once and unlisted again with its other lines as they were; any busy flag
// is judged without a fault.
//
// Input: a byte that picks the reader, then the bytes it reads; for the folders, a
// header byte per file, then the files (fuzz_input.h's cut mark between them).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "fuzz/fuzz_input.h"
#include "league/files/config.h"
#include "league/files/failure.h"
#include "league/files/league_files.h"
#include "league/front/commands.h"
#include "league/hub/hub_state.h"
#include "league/hub/members.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "league/packet/keys.h"
#include "league/packet/packet.h"
#include "league/packet/signed_packet.h"
#include "league/web/league_page.h"
#include "platform/os/clock.h"

namespace varnok_fuzz::league_target {

inline constexpr size_t kMaxInput = 256 * 1024;

inline void Standings(std::string_view bytes) {
  league::Standings whole;
  try {
    whole = league::ParseStandings(bytes);
  } catch (const league::Refused&) {
    return;
  }
  std::vector<league::StandingsEntry> each;
  const league::Standings counted =
      league::ParseStandings(bytes, [&](const league::StandingsEntryView& e) {
        each.push_back({e.score, std::string(e.date), std::string(e.name)});
      });
  Check(each == whole.entries && counted.entry_count == whole.entries.size(),
        "the standings read entry by entry differ from those read whole");
  const league::Standings again = league::ParseStandings(league::FormatStandings(whole));
  Check(again.entries == whole.entries && again.board == whole.board &&
            again.sequence == whole.sequence && again.from == whole.from,
        "standings written again read back otherwise");
}

inline void Table(std::string_view bytes) {
  league::Table t;
  try {
    t = league::ParseTable(bytes);
  } catch (const league::Refused&) {
    return;
  }
  const league::Table again = league::ParseTable(league::FormatTable(t));
  Check(again.entries == t.entries && again.boards == t.boards && again.winner == t.winner,
        "a table written again reads back otherwise");
}

inline void Signed(std::string_view bytes) {
  const auto parts = league::SplitSignedPacket(bytes);
  if (!parts) return;
  Check(parts->body.size() + 204 == bytes.size() &&
            bytes.substr(0, parts->body.size()) == parts->body,
        "the body is not the packet before its signature line");
  league::SignatureHolds(*parts);
}

inline void HubState(std::string_view bytes) {
  league::HubState s;
  try {
    s = league::ParseHubState(bytes);
  } catch (const league::Failure&) {
    return;
  }
  Check(league::ParseHubState(league::FormatHubState(s)) == s,
        "the hub's state written again reads back otherwise");
}

// The league's web page of a kept table: whatever its names hold, the page has the
// markup of the same table with every text empty.
inline void WebPage(const league::LeagueTableFile& t, const std::vector<league::LeagueWinner>& w) {
  const auto winner = w.empty() ? std::nullopt : std::optional<league::LeagueWinner>(w.front());
  league::LeagueTableFile blank = t;
  blank.league = blank.month = blank.made = blank.received = "";
  for (auto& row : blank.rows) row.date = row.board = row.name = "";
  auto blank_winner = winner;
  if (blank_winner) blank_winner->board = blank_winner->name = "";
  const auto markup = [](const std::string& page) {
    std::string kept;
    for (const char c : page)
      if (c == '<' || c == '>' || c == '"' || c == '\'') kept += c;
    return kept;
  };
  const std::vector<league::TopListRow> list = {{t.league, 1}};
  Check(markup(league::LeaguePageHtml(t, winner, t.month, list)) ==
            markup(league::LeaguePageHtml(blank, blank_winner, "", {{"", 1}})),
        "a name made markup on the league's web page");
}

inline void KeptFiles(std::string_view bytes) {
  const league::LeagueTableFile t = league::ParseTableFile(bytes);
  Check(league::ParseTableFile(league::FormatTableFile(t)) == t,
        "a league table file written again reads back otherwise");
  const auto w = league::ParseWinnersFile(bytes);
  Check(league::ParseWinnersFile(league::FormatWinnersFile(w)) == w,
        "a winners file written again reads back otherwise");
  WebPage(t, w);
}

namespace fs = std::filesystem;

// A board's folders below the current directory ("league-work": only it is emptied), the
// current directory its door's while it lives.
class Boards {
 public:
  Boards() : home_(fs::current_path()) {
    std::error_code ec;
    fs::remove_all(kWork, ec);
    for (const char* folder : {"door", "outb", "inb"}) fs::create_directories(kWork / folder);
    root_ = fs::absolute(kWork);
  }
  ~Boards() {
    std::error_code ec;
    fs::current_path(home_, ec);
    fs::remove_all(root_, ec);
  }
  fs::path door() const { return root_ / "door"; }
  fs::path outbound() const { return root_ / "outb"; }
  fs::path inbound() const { return root_ / "inb"; }

  // The door's files of board `address` (the hub is 21:1/100, its members 21:1/101-102).
  void Make(const std::string& address) {
    Write(door() / "VARNLEAG.CFG", "League Pyramid League\nAddress " + address +
                                       "\nBoard Night Owl\nHub 21:1/100\nOutbound " +
                                       outbound().string() + "\nInbound " + inbound().string() +
                                       "\n");
    Write(door() / "VARNLEAG.KEY",
          league::SecretKeyFileText(Keys(address == "21:1/100" ? 1 : 2), "fuzz"));
    fs::permissions(door() / "VARNLEAG.KEY", fs::perms::owner_read | fs::perms::owner_write);
    Write(door() / "VARNHUB.PUB", league::PublicKeyFileText(Keys(1).public_key, "the hub"));
    Write(door() / "VARNLEAG.MEM", "21:1/101 " + league::Hex(Keys(2).public_key.bytes) +
                                       "\n21:1/102 " + league::Hex(Keys(3).public_key.bytes) +
                                       "\n");
    Write(door() / "VARN.SCR", "\"12-22-2026\"\r\n\"Hub Caller\"\r\n100\r\n");
    fs::current_path(door());
  }

  static league::KeyPair Keys(uint8_t seed_byte) {
    std::array<uint8_t, 32> seed{};
    seed.fill(seed_byte);
    return league::KeyPairFromSeed(seed);
  }
  static void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  static inline const fs::path kWork = "league-work";
  fs::path home_;
  fs::path root_;
};

// Each file of the input into the inbound under a name of this league's packets: signed
// by the key its header byte names (none, a member's, the hub's, an unknown one), and put
// there as a plain file, a link to the first one or a FIFO. Eight header bytes, then the
// files.
inline void FillInbound(const Boards& boards, FuzzInput& input, std::string_view extension) {
  uint8_t how[8];
  for (uint8_t& h : how) h = input.Byte();
  const std::vector<std::string> files = input.Files();
  const std::string tag = league::PacketTag("Pyramid League");
  for (size_t i = 0; i < files.size() && i < 8; ++i) {
    const uint8_t signers[] = {0, 2, 3, 1, 9};
    const uint8_t signer = signers[how[i] % 5];
    const std::string bytes =
        signer == 0 ? files[i] : league::SignPacket(files[i], Boards::Keys(signer));
    const fs::path path = boards.inbound() / (tag + "-21-1-101-" + std::to_string(i) +
                                              std::string(extension) + "." + std::to_string(i));
    if (i == 0) Boards::Write(boards.inbound() / "first", bytes);
    switch ((how[i] / 5) % 6) {
      case 4:
        fs::create_symlink(boards.inbound() / "first", path);
        break;
      case 5:
        mkfifo(path.c_str(), 0600);
        break;
      default:
        Boards::Write(path, bytes);
    }
  }
}

inline std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Nothing of this league's is left in the inbound, and the table kept holds no name with
// a terminal control.
inline void CheckAfterTheRun(const Boards& boards, std::string_view extension) {
  Check(league::ListInbound(boards.inbound(), "Pyramid League", extension).empty(),
        "a packet was left in the inbound");
  const league::LeagueTableFile table =
      league::ParseTableFile(FileBytes(boards.door() / "VARNLEAG.SCR"));
  for (const league::LeagueRow& row : table.rows)
    Check(!common::HoldsTerminalControl(row.name) && !common::HoldsTerminalControl(row.board),
          "a name with a terminal control was kept");
}

// One run of `command` on board `address` over an inbound of the input's files: it ends
// with its summary, whatever the files hold.
using LeagueCommand = std::string (*)(const league::LeagueConfig&, platform::Clock&,
                                      league::EventLog&);
inline void InboundRun(FuzzInput& input, const std::string& address, std::string_view extension,
                       const char* command, LeagueCommand run) {
  Boards boards;
  boards.Make(address);
  FillInbound(boards, input, extension);
  platform::FakeClock clock({2026, 12, 22, 15, 0, 0, 0});
  league::EventLog log(clock, command);
  try {
    run(league::ReadConfig(), clock, log);
  } catch (const std::exception&) {
    Fail("a varnleague run failed on what its inbound held");
  }
  CheckAfterTheRun(boards, extension);
}

// A flow file's bytes without the lines that name `wanted` (with or without a mark in
// front), each other line as it was; `any` whether one of them is not blank.
inline std::string WithoutLinesNaming(std::string_view bytes, const std::string& wanted,
                                      bool& any) {
  std::string kept;
  any = false;
  for (size_t start = 0; start < bytes.size();) {
    const size_t lf = bytes.find('\n', start);
    const size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    const std::string_view line = bytes.substr(start, next - start);
    start = next;
    std::string text(line.substr(0, line.find('\n')));
    if (line.back() == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
    std::string name = common::Trim(text);
    if (!name.empty() && (name[0] == '^' || name[0] == '#' || name[0] == '~' || name[0] == '-'))
      name.erase(0, 1);
    if (name == wanted) continue;
    kept += line;
    any = any || !common::Trim(text).empty();
  }
  return kept;
}

// A flow file of the input's first file, a busy flag of its second: the flag judged, a
// packet listed and unlisted again.
inline void Outbound(FuzzInput& input) {
  const std::vector<std::string> files = input.Files();
  Boards boards;
  const fs::path stem = boards.outbound() / "00010064";
  const fs::path flow = stem.string() + ".flo";
  const fs::path packet = boards.outbound() / "packet.vls";
  const std::string wanted = fs::absolute(packet).lexically_normal().string();
  const std::string before = files[0];
  Boards::Write(flow, before);
  if (files.size() > 1) {
    Boards::Write(stem.string() + ".bsy", files[1]);
    league::JudgeBusyFlag(stem.string() + ".bsy", static_cast<int64_t>(time(nullptr)));
  }
  league::ListInFlowFile(flow, packet);
  const std::string listed = FileBytes(flow);
  Check(league::FlowFileLists(flow, packet), "a file listed is not in the flow file");
  const std::string end = !before.empty() && before.back() != '\n' ? "\n" : "";
  Check(listed == before || listed == before + end + "^" + wanted + "\n",
        "listing changed the flow file otherwise than by its line");
  league::UnlistFromFlowFile(flow, packet);
  bool any = false;
  const std::string expected = WithoutLinesNaming(listed, wanted, any);
  Check(any ? FileBytes(flow) == expected : !fs::exists(flow),
        "unlisting changed the flow file's other lines");
}

inline void RunOne(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const uint8_t which = input.Byte();
  const std::string_view bytes = input.Rest();
  // The mailer's folders: 7, 17, ... the hub's inbound, 8 a member's, 9 the outbound.
  if (which % 10 >= 7) {
    if (which % 10 == 7)
      InboundRun(input, "21:1/100", league::kStandingsExtension, "hub",
                 [](const league::LeagueConfig& c, platform::Clock& k, league::EventLog& l) {
                   return league::RunHub(c, k, l);
                 });
    if (which % 10 == 8)
      InboundRun(input, "21:1/101", league::kTableExtension, "receive", league::RunReceive);
    if (which % 10 == 9) Outbound(input);
    return;
  }
  switch (which % 7) {
    case 0:
      Standings(bytes);
      break;
    case 1:
      Table(bytes);
      break;
    case 2:
      Signed(bytes);
      break;
    case 3:
      try {
        league::ParseConfig(bytes);
      } catch (const league::Failure&) {
      }
      break;
    case 4:
      try {
        league::ParseMembersFile(bytes, "VARNLEAG.MEM");
      } catch (const league::Failure&) {
      }
      break;
    case 5:
      HubState(bytes);
      break;
    default:
      KeptFiles(bytes);
      break;
  }
}

}  // namespace varnok_fuzz::league_target
