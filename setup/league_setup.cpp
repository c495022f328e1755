/*
 * Writes a board's league configuration and key pair into the door's directory, then builds the
 * text that tells the sysop what to do next. MakeLeagueFiles runs first, and its LeagueFiles
 * result carries the public key, and whether a differing configuration was kept, to LeagueSteps,
 * which embeds the output of BinkdConfiguration. Hub and member share the file handling and part
 * ways in the texts. The functions that take SetupOptions dereference options.league unchecked, so
 * they may be called only when it holds a value.
 */
#include "setup/league_setup.h"

#include <sys/stat.h>

#include <exception>

#include "common/cp437.h"
#include "common/text.h"
#include "league/files/config.h"
#include "league/files/failure.h"
#include "league/files/league_files.h"
#include "league/packet/board_keys.h"
#include "platform/files/files.h"
#include "setup/setup_error.h"

namespace setup {

namespace {

using What = FileOutcome::What;

// Debian's binkd package: its program and its configuration file.
constexpr const char* kBinkd = "/usr/sbin/binkd";
constexpr const char* kBinkdConfig = "/etc/binkd/binkd.cfg";

// The name is padded to 11 columns, so "Hub" gets eight blanks and "Outbound" three. resize also
// cuts: a name of 11 characters or more would run into its value.
std::string Setting(const std::string& name, const std::string& value) {
  std::string line = name;
  line.resize(11, ' ');
  return line + value + "\r\n";
}

// The configuration as varnleague reads it, so that the keys are named as it names them.
league::LeagueConfig ConfigOf(const LeagueOptions& league) {
  // The text is parsed from memory, not from the file, so a setting varnleague would refuse is
  // found before anything is written.
  try {
    return league::ParseConfig(LeagueConfigText(league));
  } catch (const league::Failure& e) {
    throw SetupError(e.what());
  }
}

// lstat does not follow links, so a dangling link counts as present and no new key pair is made in
// its place.
bool Exists(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A name of the door's character set as binkd's quoted text on the sysop's terminal.
std::string Quoted(const std::string& cp437) {
  std::string text = common::Cp437StreamToUtf8(cp437);
  // A double quote inside would end the quoted text early: Joe "Ace" Doe is printed as "Joe 'Ace'
  // Doe".
  for (char& c : text)
    if (c == '"') c = '\'';
  return "\"" + text + "\"";
}

// The text must be empty or end in a line feed. Without one, find gives npos, end + 1 wraps to 0,
// and the loop starts again from the top without end.
std::string Indented(const std::string& lines) {
  std::string out;
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find('\n', at);
    out += "  " + lines.substr(at, end - at + 1);
    at = end + 1;
  }
  return out;
}

}  // namespace

// PutConfigFile compares these bytes with the file on disk, so even a changed comment line or
// padding makes the files of earlier runs differ: without --force they are then kept, and the key
// steps are skipped.
std::string LeagueConfigText(const LeagueOptions& league) {
  std::string text =
      "; This board's membership of a Varnok league (see varnleague(6)), by varnok-setup.\r\n" +
      Setting("League", league.league) + Setting("Address", league::AddressText(league.address)) +
      Setting("Board", league.board) + Setting("Hub", league::AddressText(league.hub)) +
      Setting("Outbound", league.outbound) + Setting("Inbound", league.inbound);
  if (league.IsHub())
    text += "; The hub: its mailer keeps each member's tables until the member polls.\r\n" +
            Setting("Flavour", "hold");
  return text;
}

LeagueFiles MakeLeagueFiles(const SetupOptions& options) {
  const LeagueOptions& league = *options.league;
  // Comes before PutConfigFile on purpose: a configuration that does not parse throws while the
  // directory is still untouched.
  const league::LeagueConfig config = ConfigOf(league);
  LeagueFiles made;
  // varnleague finds VARNLEAG.CFG in any case: one of another case is the one to compare.
  const auto existing =
      platform::ResolveExisting((options.directory / league::kConfigFileName).string());
  // PutConfigFile looks for the exact name only. Given the name as found, say varnleag.cfg, it
  // compares that file; given the standard spelling it would make a second configuration beside
  // it.
  const std::string name =
      existing ? existing->filename().string() : std::string(league::kConfigFileName);
  made.files.push_back(
      PutConfigFile(options.directory, name, LeagueConfigText(league), options.force));
  made.files.back().name = league::kConfigFileName;  // as the report names it, in any case
  // The key names in `config` come from this run's options, not from the file that stays, so no
  // key is touched. made.key is left unset, and LeagueSteps tests config_kept before it would
  // print it.
  if (made.files.back().what == What::kKept) {
    made.config_kept = true;
    return made;
  }

  const fs::path secret = options.directory / config.secret_key;
  const fs::path public_key = options.directory / config.public_key;
  const std::string secret_name = config.secret_key.string();
  const std::string public_name = config.public_key.string();
  try {
    // A new pair is made only when both names are free, so an existing key is not replaced. The
    // secret key decides the other cases: the public key can be worked out from it, but not the
    // other way round.
    if (!Exists(secret) && !Exists(public_key)) {
      const league::KeyPair keys = league::GenerateKeyPair();
      league::WriteKeyFiles(secret, public_key, keys, league::KeyFileAbout(config));
      made.key = keys.public_key;
      made.files.push_back({secret_name, What::kMade});
      made.files.push_back({public_name, What::kMade});
    } else if (!Exists(secret)) {
      throw SetupError(public_key.string() + " is there without its secret key " + secret_name +
                       ", so this board could not sign: move it away and run varnok-setup "
                       "again for a new key pair (the hub then needs the new line)");
    } else {
      const league::KeyPair keys = league::ReadSecretKeyFile(secret);
      made.key = keys.public_key;
      made.files.push_back({secret_name, What::kKept});
      if (Exists(public_key)) {
        // A mismatch is refused and not repaired, since the code cannot tell which file is the
        // wrong one; sending out the stale public key would leave the hub unable to verify this
        // board.
        if (league::ReadPublicKeyFile(public_key) != keys.public_key)
          throw SetupError(public_key.string() + " is not the public key of " + secret_name +
                           ": remove the one that is wrong");
        made.files.push_back({public_name, What::kKept});
      } else {
        platform::WriteFileAtomic(
            public_key, league::PublicKeyFileText(keys.public_key, league::KeyFileAbout(config)));
        made.files.push_back({public_name, What::kMade});
      }
    }
  } catch (const SetupError&) {
    // Errors already worded for the sysop pass unchanged; what the key and file functions throw is
    // turned into SetupError below.
    throw;
  } catch (const std::exception& e) {
    throw SetupError(e.what());
  }
  return made;
}

std::string BinkdConfiguration(const SetupOptions& options) {
  const LeagueOptions& league = *options.league;
  const fs::path inbound = fs::path(league.inbound).lexically_normal();
  // The folder for sessions without a password is a sibling of the inbound one. For /ftn/in/ the
  // normal path has no filename, so parent_path is taken twice: /ftn/in, then /ftn, giving
  // /ftn/insecure. With a single step it would land inside the inbound folder.
  const fs::path insecure =
      (inbound.has_filename() ? inbound : inbound.parent_path()).parent_path() / "insecure";
  std::string out = "domain fidonet " + league.outbound + " " +
                    std::to_string(league.address.zone) + "\n" + "address " +
                    league::AddressText(league.address) + "@fidonet\n" + "sysname " +
                    Quoted(options.bbs_name) + "\n" + "sysop " +
                    Quoted(common::Trim(options.sysop_first_name + " " + options.sysop_last_name)) +
                    "\n" + "location \"YOUR TOWN\"\n" + "nodeinfo 115200,TCP,BINKP\n" +
                    "log /var/log/binkd/binkd.log\n" + "inbound " + league.inbound + "\n" +
                    "inbound-nonsecure " + insecure.string() + "\n" + "send-if-pwd\n";
  // The hub's members are not known here, so it gets one pattern line to repeat for each, with a
  // dash for the host because members call in. A member has a single link, its hub, whose address
  // is filled in.
  if (league.IsHub()) return out + "node ZONE:NET/NODE@fidonet - PASSWORD\n";
  return out + "node " + league::AddressText(league.hub) + "@fidonet HUB.HOST.NAME PASSWORD\n";
}

std::string LeagueSteps(const SetupOptions& options, const LeagueFiles& files,
                        const InstalledPaths& paths) {
  const LeagueOptions& league = *options.league;
  if (files.config_kept)
    return "The league: " + std::string(league::kConfigFileName) +
           " differs from this run's league options and stays as\n"
           "it is (--force replaces it); nothing else of the league was done.\n";
  const std::string directory = options.directory.string();
  const std::string varnleague = paths.Program("varnleague").string();
  const std::string address = league::AddressText(league.address);
  // The names are held in code page 437 for the door's files; printed unconverted, any accented
  // letter would come out wrong on a UTF-8 terminal.
  const std::string board = common::Cp437StreamToUtf8(league.board);
  const std::string name = common::Cp437StreamToUtf8(league.league);
  std::string out;
  if (league.IsHub()) {
    out += "The league " + name + ": this board, " + address + " (" + board +
           "), is its hub.\n"
           "Send every member's sysop the hub's public key, to keep as VARNHUB.PUB in the\n"
           "door's directory:\n  " +
           (options.directory / "VARNLEAG.PUB").string() +
           "\n"
           "and list the members in " +
           (options.directory / "VARNLEAG.MEM").string() +
           ", one line each, as their\n"
           "varnok-setup or varnleague keygen printed it:\n"
           "  ZONE:NET/NODE <the 64 hex digits of its public key>\n";
  } else {
    // The line carries files.key, which is set by now in both cases: a pair just made or one read
    // from disk.
    out += "The league " + name + ": this board, " + address + " (" + board + "), its hub " +
           league::AddressText(league.hub) +
           ".\n"
           "Send the hub's sysop this board's line of the hub's members file:\n  " +
           league::MembersFileLine(league.address, files.key) +
           "\n"
           "and keep the hub's public key, which the hub's sysop sends back, as\n  " +
           (options.directory / "VARNHUB.PUB").string() + "\n";
  }
  out += std::string("binkd (Debian's package) reads ") + kBinkdConfig +
         ": for a board with no other\n"
         "links this is the whole file (else add these lines to yours); fill in what\n"
         "stands in capitals" +
         (league.IsHub() ? ", with a node line for every member" : "") + ":\n" +
         Indented(BinkdConfiguration(options));
  // The times interlock: what a member sends at 14:00 is handled by the hub at 14:30 and fetched
  // by the member's poll at 15:00. In the member's line && keeps the commands from running outside
  // the door's directory, while the semicolons let receive run even after a failed send or poll.
  if (league.IsHub())
    out +=
        "binkd serves the members' polls: run it as a server (the package's service).\n"
        "The hub's run, as the BBS's user, every hour at half past: a crontab line\n"
        "  30 * * * *  cd " +
        directory + " && " + varnleague +
        " hub\n"
        "or the systemd user timer\n"
        "  systemctl --user enable --now varnleague-hub@$(systemd-escape --path " +
        directory + ").timer\n";
  else
    out +=
        "The league's runs, as the BBS's user, every hour (on the 1st before varnkill):\n"
        "a crontab line, which polls the hub\n"
        "  0 * * * *  cd " +
        directory + " && { " + varnleague + " send; " + kBinkd + " -p -P " +
        league::AddressText(league.hub) + " " + kBinkdConfig + "; " + varnleague +
        " receive; }\n"
        "or the systemd user timer, with binkd's service calling the hub\n"
        "  systemctl --user enable --now varnleague@$(systemd-escape --path " +
        directory + ").timer\n";
  return out;
}

}  // namespace setup
