#pragma once
// VARNLEAG.CFG, the board's membership of a league, in the door's directory. One
// setting per line, "Name value", names in any case; blank lines and lines starting with
// "#" or ";" are comments:
//
//   League     Pyramid League            the league's name (1..40 bytes)
//   Address    21:1/101                  this board's FTN address
//   Board      Night Owl                 this board's short name (1..20 bytes)
//   Hub        21:1/100                  the hub's address (this board's: it is the hub)
//   Outbound   /var/spool/ftn/outb       the mailer's BSO outbound (its default zone's)
//   Inbound    /var/spool/ftn/inb        the mailer's inbound for secure sessions
//
// and, each with its default:
//
//   SecretKey  VARNLEAG.KEY              this board's secret key (0600)
//   PublicKey  VARNLEAG.PUB              this board's public key
//   HubKey     VARNHUB.PUB               the hub's public key (a copy from its sysop)
//   Members    VARNLEAG.MEM              on the hub: the members' addresses and keys
//   Bulletin   VARNLEAG.BUL              the league bulletin
//   Flavour    normal                    the flow files' flavour: normal, crash, hold, direct
//   OutboundZone  <this board's zone>    the zone of the Outbound folder itself
//   Web        <none>                    a web page of the league table, written with each
//                                        table taken (/var/www/html/league.html)
//
// Paths are taken as written, relative ones from the door's directory. Blanks and TABs
// around a name or value do not count; a value holding a control character (common's
// terminal-control rule) and a setting given twice are refused, the line named.
#include <filesystem>
#include <string>
#include <string_view>

#include "league/files/address.h"
#include "league/files/league_files.h"

namespace league {

namespace fs = std::filesystem;

enum class Flavour { kNormal, kCrash, kHold, kDirect };

struct LeagueConfig {
  std::string league;
  Address address;
  std::string board;
  Address hub;
  fs::path outbound;
  fs::path inbound;
  fs::path secret_key = "VARNLEAG.KEY";
  fs::path public_key = "VARNLEAG.PUB";
  fs::path hub_key = "VARNHUB.PUB";
  fs::path members = "VARNLEAG.MEM";
  fs::path bulletin = "VARNLEAG.BUL";
  Flavour flavour = Flavour::kNormal;
  int outbound_zone = 0;
  fs::path web;  // empty: no web page

  bool IsHub() const { return address == hub; }
};

// Failure "VARNLEAG.CFG line N: ..." for a line it cannot take, or the setting missing.
LeagueConfig ParseConfig(std::string_view text);
// VARNLEAG.CFG of the current directory (found in any case); Failure when missing.
LeagueConfig ReadConfig();

}  // namespace league
