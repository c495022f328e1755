/*
 * Writes standings and tables as lines of text and reads them back, refusing a body at the first
 * line that does not fit. A parser draws its lines in fixed order from one Lines cursor, which
 * also supplies the line number for refusals. The header comes first, because its month decides
 * which dates the entries may carry. Words are split off the front of a line, so a name stands
 * last and may hold blanks. The writers check nothing: names must come to them without line ends
 * and within the limits the parsers apply.
 */
#include "league/packet/packet.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/basic_number.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/limits.h"

namespace league {

namespace {

constexpr std::string_view kMagic = "varnok-league";

// The body's lines one after another; every line ends with LF.
class Lines {
 public:
  // Next relies on this check: without a closing LF its find would give npos, and npos + 1 would
  // set the position back to 0. An empty body passes here and is refused by the first Next.
  explicit Lines(std::string_view body) : body_(body) {
    if (!body.empty() && body.back() != '\n') throw Refused("malformed: the last line has no end");
  }
  bool AtEnd() const { return pos_ >= body_.size(); }
  size_t number() const { return number_; }

  std::string_view Next(std::string_view what) {
    if (AtEnd()) throw Refused("malformed: it ends before its " + std::string(what) + " line");
    const size_t end = body_.find('\n', pos_);
    const std::string_view line = body_.substr(pos_, end - pos_);
    pos_ = end + 1;
    ++number_;
    return line;
  }
  // The rest of the line "word rest".
  std::string_view Field(std::string_view word) {
    // The blank after the word is required, so "boards 2" is not taken for a "board" line. A line
    // such as "board " gives an empty rest, which the caller has to refuse.
    const std::string_view line = Next(word);
    if (line.size() <= word.size() || line.compare(0, word.size(), word) != 0 ||
        line[word.size()] != ' ')
      Bad(word);
    return line.substr(word.size() + 1);
  }
  // The number is that of the line last taken, counted from 1, so call this before taking another.
  [[noreturn]] void Bad(std::string_view what) const {
    throw Refused("malformed: line " + std::to_string(number_) + " is no " + std::string(what) +
                  " line");
  }

 private:
  std::string_view body_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

// The first blank-separated word of `text`, the rest after its blank in `text`.
std::string_view Word(std::string_view& text) {
  // Without a blank the whole text is the word and nothing is left. From "10840 12-22-2026 Test
  // Caller" two calls leave "Test Caller". Blanks in a row are not skipped: they give empty words.
  const size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return word;
}

int32_t Score(std::string_view text, const Lines& lines) {
  const auto value = common::DigitsOnly(text, 10);
  // The cast below needs a value an int32_t can hold: 2147483647 passes, 2147483648 is refused.
  if (!value || *value > 2147483647u) lines.Bad("entry (score)");
  return static_cast<int32_t>(*value);
}

Address AddressField(std::string_view text, const Lines& lines, std::string_view what) {
  const auto address = ParseAddress(text);
  if (!address) lines.Bad(what);
  return *address;
}

// The limit counts bytes, not characters. An empty name is malformed, while a long one is reported
// as past its bounds.
void CheckName(std::string_view text, size_t limit, const Lines& lines, std::string_view what) {
  if (text.empty()) lines.Bad(what);
  if (text.size() > limit)
    throw Refused("past its bounds: line " + std::to_string(lines.number()) + " has a " +
                  std::string(what) + " of " + std::to_string(text.size()) + " bytes, more than " +
                  std::to_string(limit));
}

// The length is checked on the name as it came, before its controls are replaced.
std::string Name(std::string_view text, size_t limit, const Lines& lines, std::string_view what) {
  CheckName(text, limit, lines, what);
  return common::WithoutTerminalControls(text);
}

// A game date "MM-DD-YYYY" of the packet's month: the month's digits and a day it has.
class DateCheck {
 public:
  // Works out the month once, so that checking each entry's date needs no calendar arithmetic. For
  // 2026-12 it keeps 31 days and the text "12-01-2026", whose month and year digits Holds
  // compares.
  explicit DateCheck(Month month) : days_(DaysInMonth(month)) {
    char date[16];
    std::snprintf(date, sizeof date, "%02d-01-%04d", month.month % 100, month.year % 10000);
    first_ = date;
  }
  bool Holds(std::string_view date) const {
    // The size is tested first, since the indexing and comparisons after it need all ten
    // characters.
    if (date.size() != 10 || date[2] != '-' || date[5] != '-' ||
        date.compare(0, 2, first_, 0, 2) != 0 || date.compare(6, 4, first_, 6, 4) != 0)
      return false;
    if (date[3] < '0' || date[3] > '9' || date[4] < '0' || date[4] > '9') return false;
    const int day = (date[3] - '0') * 10 + (date[4] - '0');
    return day >= 1 && day <= days_;
  }

 private:
  int days_;
  std::string first_;
};

std::string Date(std::string_view text, const DateCheck& check, const Lines& lines,
                 std::string_view what) {
  if (!check.Holds(text)) lines.Bad(what);
  return std::string(text);
}

size_t Count(std::string_view text, size_t limit, const Lines& lines, std::string_view what) {
  const auto value = common::DigitsOnly(text, 9);
  if (!value) lines.Bad(what);
  // Callers reserve room for this many items, so the limit has to be applied before the count is
  // returned.
  if (*value > limit)
    throw Refused("past its bounds: " + std::to_string(*value) + " " + std::string(what) +
                  ", more than " + std::to_string(limit));
  return static_cast<size_t>(*value);
}

// Reads the lines in the order HeaderText writes them; a change to one needs the same change in
// the other. The kind is taken as it stands, and ExpectKind compares it later.
PacketHeader ReadHeader(Lines& lines) {
  std::string_view first = lines.Next("version");
  const std::string_view magic = Word(first);
  if (magic != kMagic) throw Refused("malformed: not a Varnok league packet");
  const auto version = common::DigitsOnly(first, 4);
  if (!version) lines.Bad("version");
  // Checked before any other field is read, as another version may lay out the following lines
  // differently.
  if (*version != kPacketVersion)
    throw Refused("version " + std::string(first) + " is not understood (this varnleague reads " +
                  std::to_string(kPacketVersion) + ")");
  PacketHeader h;
  h.kind = std::string(lines.Field("kind"));
  h.league = Name(lines.Field("league"), kMaxLeagueName, lines, "league name");
  h.from = AddressField(lines.Field("from"), lines, "from");
  const auto month = ParseMonth(lines.Field("month"));
  if (!month) lines.Bad("month");
  h.month = *month;
  // Nineteen digits reach 9999999999999999999 at most, which a uint64_t still holds; twenty could
  // overflow it.
  const auto sequence = common::DigitsOnly(lines.Field("sequence"), 19);
  if (!sequence || *sequence == 0) lines.Bad("sequence");
  h.sequence = *sequence;
  const auto sent = ParseStamp(lines.Field("sent"));
  if (!sent) lines.Bad("sent");
  h.sent = *sent;
  return h;
}

// The header's fields into the packet read.
template <class Packet>
void CopyHeader(const PacketHeader& h, Packet& p) {
  p.league = h.league;
  p.from = h.from;
  p.month = h.month;
  p.sequence = h.sequence;
  p.sent = h.sent;
}

void ExpectKind(const PacketHeader& h, std::string_view kind) {
  if (h.kind != kind)
    throw Refused("a " + h.kind + " packet where " + std::string(kind) + " were expected");
}

// A body with more entry lines than its count states is refused here; one with fewer already fails
// in Field.
void ExpectEnd(const Lines& lines) {
  if (!lines.AtEnd())
    throw Refused("malformed: more lines after line " + std::to_string(lines.number()));
}

std::string HeaderText(std::string_view kind, const std::string& league, const Address& from,
                       Month month, uint64_t sequence, const common::CivilTime& sent) {
  return std::string(kMagic) + " " + std::to_string(kPacketVersion) + "\nkind " +
         std::string(kind) + "\nleague " + league + "\nfrom " + AddressText(from) + "\nmonth " +
         MonthText(month) + "\nsequence " + std::to_string(sequence) + "\nsent " + StampText(sent) +
         "\n";
}

}  // namespace

// The cut comes last, so the result fits the limit whatever the cleaning does to the length.
std::string CleanName(std::string_view name, size_t limit) {
  std::string clean = common::WithoutTerminalControls(name);
  if (clean.size() > limit) clean.resize(limit);
  return clean;
}

std::string FormatStandings(const Standings& s) {
  std::string out = HeaderText("standings", s.league, s.from, s.month, s.sequence, s.sent);
  // The count is taken from the entries held, not from entry_count: standings read through a
  // callback hold none and would be written as "entries 0".
  out += "board " + s.board + "\nentries " + std::to_string(s.entries.size()) + "\n";
  for (const auto& e : s.entries)
    out += "entry " + std::to_string(e.score) + " " + e.date + " " + e.name + "\n";
  return out;
}

// The month is part of the content, so that equal lists of two different months still differ.
std::string TableContent(const Table& t) {
  std::string out = "month " + MonthText(t.month) + "\n";
  if (t.winner) {
    const Winner& w = *t.winner;
    out += "winner " + MonthText(w.month) + " " + std::to_string(w.score) + " " + w.date + " " +
           AddressText(w.board) + " " + w.name + "\n";
  } else {
    // ParseTable expects a winner line in every table, so the absence of a winner is written out.
    out += "winner none\n";
  }
  out += "boards " + std::to_string(t.boards.size()) + "\n";
  for (const auto& b : t.boards) out += "board " + AddressText(b.address) + " " + b.name + "\n";
  out += "entries " + std::to_string(t.entries.size()) + "\n";
  for (const auto& e : t.entries)
    out += "entry " + std::to_string(e.score) + " " + e.date + " " + AddressText(e.board) + " " +
           e.name + "\n";
  return out;
}

std::string FormatTable(const Table& t) {
  std::string out = HeaderText("table", t.league, t.from, t.month, t.sequence, t.sent);
  const std::string content = TableContent(t);
  // Appends from just after the first LF: "month 2026-12" has 13 characters, so the copy starts at
  // 14, with the winner line.
  out.append(content, content.find('\n') + 1);  // the month is in the header already
  return out;
}

PacketHeader ParseHeader(std::string_view body) {
  // Only the first lines are looked at: a stored packet's header is all its caller needs.
  const size_t end = body.find("\nsent ");
  const size_t line_end = end == std::string_view::npos ? end : body.find('\n', end + 1);
  Lines lines(line_end == std::string_view::npos ? body : body.substr(0, line_end + 1));
  return ReadHeader(lines);
}

// Entries are handed out before the lines after them have been checked. If this throws, `each` may
// already have seen some, and the caller must discard what it gathered.
Standings ParseStandings(std::string_view body,
                         const std::function<void(const StandingsEntryView&)>& each) {
  Lines lines(body);
  const PacketHeader h = ReadHeader(lines);
  ExpectKind(h, "standings");
  Standings s;
  CopyHeader(h, s);
  s.board = Name(lines.Field("board"), kMaxBoardName, lines, "board name");
  const size_t count = Count(lines.Field("entries"), kMaxEntries, lines, "entries");
  // Names are compared as cleaned; a cleaned copy is made only for a name that needs it.
  std::unordered_set<std::string_view> names;
  names.reserve(count);
  // The set and the views handed out point into these strings. A deque leaves its elements in
  // place when it grows; a vector would move them, and short texts would move with them.
  std::deque<std::string> cleaned;
  DateCheck dates(h.month);
  for (size_t i = 0; i < count; ++i) {
    std::string_view rest = lines.Field("entry");
    StandingsEntryView e;
    e.score = Score(Word(rest), lines);
    e.date = Word(rest);
    if (!dates.Holds(e.date)) lines.Bad("entry (date)");
    e.name = rest;
    CheckName(e.name, kMaxPlayerName, lines, "player name");
    if (common::HoldsTerminalControl(e.name)) {
      cleaned.push_back(common::WithoutTerminalControls(e.name));
      e.name = cleaned.back();
    }
    // Two names that differ only in which control byte they hold become equal once cleaned, and
    // count as a duplicate.
    if (!names.insert(e.name).second)
      throw Refused("malformed: " + std::string(e.name) + " stands twice in the standings");
    each(e);
  }
  ExpectEnd(lines);
  s.entry_count = count;
  return s;
}

Standings ParseStandings(std::string_view body) {
  std::vector<StandingsEntry> entries;
  Standings s = ParseStandings(body, [&](const StandingsEntryView& e) {
    // The views end with the call, so the texts are copied.
    entries.push_back({e.score, std::string(e.date), std::string(e.name)});
  });
  s.entries = std::move(entries);
  return s;
}

Table ParseTable(std::string_view body) {
  Lines lines(body);
  const PacketHeader h = ReadHeader(lines);
  ExpectKind(h, "table");
  Table t;
  CopyHeader(h, t);
  std::string_view winner = lines.Field("winner");
  if (winner != "none") {
    Winner w;
    const auto month = ParseMonth(Word(winner));
    if (!month) lines.Bad("winner (month)");
    w.month = *month;
    w.score = Score(Word(winner), lines);
    // The winner's date belongs to the winner's own month, which need not be the table's:
    // 11-30-2026 fits a 2026-11 winner in a 2026-12 table.
    w.date = Date(Word(winner), DateCheck(w.month), lines, "winner (date)");
    w.board = AddressField(Word(winner), lines, "winner (board)");
    w.name = Name(winner, kMaxPlayerName, lines, "player name");
    t.winner = std::move(w);
  }
  const size_t board_count = Count(lines.Field("boards"), kMaxBoards, lines, "boards");
  // The boards by their address as the entries write it.
  std::unordered_map<std::string_view, Address> boards;
  for (size_t i = 0; i < board_count; ++i) {
    std::string_view rest = lines.Field("board");
    BoardName b;
    const std::string_view address = Word(rest);
    b.address = AddressField(address, lines, "board (address)");
    b.name = Name(rest, kMaxBoardName, lines, "board name");
    // The map catches an address repeated in the same text; the scan catches a different text that
    // parses to the same address.
    if (!boards.emplace(address, b.address).second ||
        std::any_of(t.boards.begin(), t.boards.end(),
                    [&](const BoardName& other) { return other.address == b.address; }))
      throw Refused("malformed: board " + AddressText(b.address) + " stands twice");
    t.boards.push_back(std::move(b));
  }
  // The map is keyed by text, so the winner's board is found when its board line is written as
  // AddressText writes it.
  if (t.winner && !boards.count(AddressText(t.winner->board)))
    throw Refused("malformed: the winner's board is not among the boards");
  const size_t count = Count(lines.Field("entries"), kMaxEntries, lines, "entries");
  t.entries.reserve(count);
  const DateCheck dates(h.month);
  for (size_t i = 0; i < count; ++i) {
    std::string_view rest = lines.Field("entry");
    TableEntry e;
    e.score = Score(Word(rest), lines);
    e.date = Date(Word(rest), dates, lines, "entry (date)");
    // Looking the board up by its text avoids parsing the address again for each entry, and
    // requires the spelling used in the board line.
    const auto board = boards.find(Word(rest));
    if (board == boards.end()) lines.Bad("entry (a board among the boards)");
    e.board = board->second;
    e.name = Name(rest, kMaxPlayerName, lines, "player name");
    t.entries.push_back(std::move(e));
  }
  ExpectEnd(lines);
  return t;
}

}  // namespace league
