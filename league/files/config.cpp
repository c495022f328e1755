/*
 * Reads the board's league settings into one record, or stops with a Failure that names what is
 * wrong. ReadConfig finds the file and loads it within a size bound, then hands the bytes to
 * ParseConfig, which works line by line and needs no file itself. Each line passes the general
 * checks (a value, no control character, no repeat) before its name picks the field to fill.
 * Required settings and the default that depends on another setting are dealt with after the last
 * line, so the settings may come in any order.
 */
#include "league/files/config.h"

#include <map>
#include <optional>

#include "common/basic_error.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/limits.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// ReadConfig's message for a file over this bound says 64 KB in words, so the two must change
// together.
constexpr size_t kMaxConfigBytes = 64 * 1024;

// Being noreturn, it lets a caller such as AddressValue use a value straight after the check that
// would have failed.
[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw Failure(std::string(kConfigFileName) + " line " + std::to_string(line) + ": " + what);
}

// The limit counts bytes, not characters, so a UTF-8 name with accented letters reaches it sooner.
std::string Text(const std::string& value, size_t limit, size_t line, const char* what) {
  if (value.size() > limit)
    Fail(line, std::string(what) + " is longer than " + std::to_string(limit) + " bytes");
  return value;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Blanks and TABs at both ends gone.
std::string TrimBlanks(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && Blank(text[start])) ++start;
  while (end > start && Blank(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

Address AddressValue(const std::string& value, size_t line) {
  const auto address = ParseAddress(value);
  if (!address)
    Fail(line, "\"" + value + "\" is no FTN address (zone:net/node or zone:net/node.point)");
  return *address;
}

}  // namespace

LeagueConfig ParseConfig(std::string_view text) {
  LeagueConfig config;
  bool league = false, address = false, board = false, hub = false, outbound = false,
       inbound = false, zone = false;
  // The line each setting was given on: a setting given twice is refused, never
  // overridden by the second.
  std::map<std::string, size_t> given;
  const std::vector<std::string> lines = common::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t number = i + 1;
    const std::string line = TrimBlanks(lines[i]);
    // A comment sign counts just at the start of the trimmed line; a "#" further on belongs to the
    // value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t blank = line.find_first_of(" \t");
    const std::string word = line.substr(0, blank);
    std::string name = common::ToLower(word);
    // A word standing alone has no blank after it and gets an empty value, which is refused before
    // the name is even looked up.
    const std::string value =
        blank == std::string::npos ? std::string() : TrimBlanks(line.substr(blank + 1));
    if (value.empty()) Fail(number, "\"" + line + "\" has no value");
    // A value reaches flow files, file names and terminals: no control character at all
    // (a CR in a path would be a second flow line to a mailer that splits lines at CR).
    if (common::HoldsTerminalControl(value))
      Fail(number, "the value of " + word + " holds a control character");
    // Both spellings become one name before the check for repeats, so giving flavor and flavour
    // together is refused too.
    if (name == "flavor") name = "flavour";
    // emplace leaves an existing entry alone, so on a repeat first->second is still the line of
    // the earlier setting.
    if (const auto [first, added] = given.emplace(name, number); !added)
      Fail(number, word + " is given twice (first on line " + std::to_string(first->second) + ")");
    if (name == "league") {
      config.league = Text(value, kMaxLeagueName, number, "the league's name");
      league = true;
    } else if (name == "address") {
      config.address = AddressValue(value, number);
      address = true;
    } else if (name == "board") {
      config.board = Text(value, kMaxBoardName, number, "the board's name");
      board = true;
    } else if (name == "hub") {
      config.hub = AddressValue(value, number);
      hub = true;
    } else if (name == "outbound") {
      // Paths are stored as given; nothing here checks that they exist.
      config.outbound = value;
      outbound = true;
    } else if (name == "inbound") {
      config.inbound = value;
      inbound = true;
    } else if (name == "secretkey") {
      config.secret_key = value;
    } else if (name == "publickey") {
      config.public_key = value;
    } else if (name == "hubkey") {
      config.hub_key = value;
    } else if (name == "members") {
      config.members = value;
    } else if (name == "bulletin") {
      config.bulletin = value;
    } else if (name == "flavour") {
      const std::string f = common::ToLower(value);
      if (f == "normal")
        config.flavour = Flavour::kNormal;
      else if (f == "crash")
        config.flavour = Flavour::kCrash;
      else if (f == "hold")
        config.flavour = Flavour::kHold;
      else if (f == "direct")
        config.flavour = Flavour::kDirect;
      else
        Fail(number, "the flavour is normal, crash, hold or direct, not \"" + value + "\"");
    } else if (name == "web") {
      config.web = value;
    } else if (name == "outboundzone") {
      // Borrows the address parser for its digit and range checks: "21" becomes "21:0/0" and gives
      // zone 21, while "0" is refused because a zone starts at 1.
      const auto z = ParseAddress(value + ":0/0");
      if (!z) Fail(number, "\"" + value + "\" is no zone number");
      config.outbound_zone = z->zone;
      zone = true;
    } else {
      Fail(number, "unknown setting \"" + line.substr(0, blank) + "\"");
    }
  }
  const auto missing = [](const char* name) {
    throw Failure(std::string(kConfigFileName) + " lacks the setting " + name);
  };
  // The first setting found missing ends the run, so a file lacking several names them one run at
  // a time.
  if (!league) missing("League");
  if (!address) missing("Address");
  if (!board) missing("Board");
  if (!hub) missing("Hub");
  if (!outbound) missing("Outbound");
  if (!inbound) missing("Inbound");
  // This has to wait for the end of the loop, since the Address line may stand anywhere in the
  // file.
  if (!zone) config.outbound_zone = config.address.zone;
  return config;
}

LeagueConfig ReadConfig() {
  const auto path = platform::FindDataFile(kConfigFileName);
  if (!path)
    throw Failure("no " + std::string(kConfigFileName) +
                  " here: run varnleague in the door's directory of a board in a league");
  std::string bytes;
  try {
    // The sysop's own file, which may be a link to where it is kept; never a FIFO or a
    // device, and never more than its bound is read.
    bytes = platform::ReadPlainFile(*path, kMaxConfigBytes, {.follow_link = true}).bytes;
  } catch (const platform::PlainFileError& e) {
    if (e.problem() == platform::PlainFileProblem::kTooLarge)
      throw Failure(std::string(kConfigFileName) + " is larger than 64 KB");
    throw Failure(e.what());
  }
  return ParseConfig(bytes);
}

}  // namespace league
