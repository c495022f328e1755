// The BBS's side of the set-up as printed for each BBS and drop file: the lines a sysop
// copies, with the installed programs' paths and the BBS's own node code.
#include "setup/bbs_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/setup_error.h"
#include "setup/setup_options.h"

namespace {

std::string Settings(const std::string& bbs, const std::string& drop_file,
                     const std::string& bin = "/usr/bin") {
  const auto options =
      setup::ParseArguments({"--bbs", bbs, "--nodes", "4", "--drop-file", drop_file, "--bbs-name",
                             "Owl", "--sysop", "Jane Doe", "/srv/doors/varnok"},
                            "/");
  const auto paths = setup::PathsBeside(bin + "/varnok-setup");
  setup::CheckBbsTakes(options, paths);
  return setup::BbsSettings(options, paths);
}

TEST(BbsSettings, EveryBbsAndDropFile) {
  struct Case {
    const char* what;
    const char* bbs;
    const char* drop_file;
    std::vector<std::string> lines;  // each must stand in the settings
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"Synchronet, DOOR32.SYS",
       "synchronet",
       "/sbbs/node%N/DOOR32.SYS",
       {"  Start-up Directory         /srv/doors/varnok\n",
        "  Command Line               /usr/bin/varn10 /srv/doors/varnok/VARN%#.CFG NOTELNET "
        "CP437\n",
        "  Multiple Concurrent Users  Yes\n", "  BBS Drop File Type         DOOR32.SYS\n",
        "  [prog:GAMES:VARNOK]\n",
        "  cmd=/usr/bin/varn10 /srv/doors/varnok/VARN%#.CFG NOTELNET CP437\n",
        "  startup_dir=/srv/doors/varnok\n", "  type=12\n"},
       {"Standard\n", " FD"}},
      {"Synchronet, DOOR.SYS",
       "synchronet",
       "/sbbs/node%N/DOOR.SYS",
       {"  Command Line               /usr/bin/varn10 /srv/doors/varnok/VARN%#.CFG FD CP437\n",
        "  I/O Method                 Standard\n", "  BBS Drop File Type         DOOR.SYS\n",
        "  type=3\n"},
       {"NOTELNET"}},
      {"Synchronet, a DORINFO of each node",
       "synchronet",
       "/sbbs/node%N/DORINFO%N.DEF",
       {"  BBS Drop File Type         DORINFO#.DEF\n", "  type=4\n"},
       {}},
      {"Synchronet, DORINFO1.DEF",
       "synchronet",
       "/sbbs/node%N/DORINFO1.DEF",
       {"  BBS Drop File Type         DORINFO1.DEF\n", "  type=10\n"},
       {}},
      {"ENiGMA, DOOR32.SYS",
       "enigma",
       "/opt/enigma-bbs/drop/node%N/door32.sys",
       {"      dropFileType: DOOR32\n", "      cmd: /usr/bin/varn10\n",
        "      args: [ \"/srv/doors/varnok/VARN{node}.CFG\", \"FD\" ]\n",
        "      cwd: /srv/doors/varnok\n", "      io: stdio\n",
        "      args: [ \"/srv/doors/varnok/VARN{node}.CFG\", \"PORT={srvPort}\" ]\n",
        "      io: socket\n", "@menu:doorVarnok"},
       {}},
      {"ENiGMA, DORINFO",
       "enigma",
       "/opt/enigma-bbs/drop/node%N/DORINFO%N.DEF",
       {"      dropFileType: DORINFO\n", "DORINFO0.DEF for node 10, DORINFOa.DEF"},
       {"io: socket"}},
      {"ENiGMA, DOOR.SYS",
       "enigma",
       "/opt/enigma-bbs/drop/node%N/DOOR.SYS",
       {"      dropFileType: DOOR\n"},
       {"io: socket"}},
      {"Maximus NG",
       "maximus",
       "/max/node%N/door32.sys",
       {"  cd /srv/doors/varnok && exec /usr/bin/varn10 /srv/doors/varnok/VARN1.CFG\n",
        "Maximus NG 3.04a-r2 reads from the caller's socket while a door32",
        "door32 door there, and the door can do nothing about it.\n"},
       {"VARN1.CFG NOTELNET"}},
      // Mystic's shell runs in its own directory, %3 is its node (%N it drops), the node's
      // terminal is standard I/O, and its server passes the door's 255 on unescaped.
      {"Mystic, DOOR32.SYS",
       "mystic",
       "/mystic/temp%N/door32.sys",
       {"command D3 (DOOR32.SYS door)",
        "  cd /srv/doors/varnok && exec /usr/bin/varn10 /srv/doors/varnok/VARN%3.CFG FD "
        "TELNETOUT\n",
        "/mystic/temp1/door32.sys", "Or DG (DOOR.SYS door)"},
       {"not tried", "VARN%N", "NOTELNET"}},
      {"Mystic, DOOR.SYS",
       "mystic",
       "/mystic/temp%N/DOOR.SYS",
       {"command DG (DOOR.SYS door)",
        "  cd /srv/doors/varnok && exec /usr/bin/varn10 /srv/doors/varnok/VARN%3.CFG FD "
        "TELNETOUT\n"},
       {"handle 0", "Or DG"}},
      // WWIV's bash runs in its own directory; NODE=%N names the node its DORINFO1.DEF and
      // CHAIN.TXT do not.
      {"WWIV, DORINFO1.DEF",
       "wwiv",
       "/wwiv/e/%N/temp/DORINFO1.DEF",
       {"  Filename                   cd /srv/doors/varnok && exec /usr/bin/varn10 "
        "/srv/doors/varnok/VARN%N.CFG FD NODE=%N\n",
        "  Exec Mode                  STDIO\n", "  Launch From                BBS Root Directory\n",
        "  Multi User                 Yes\n", "/wwiv/e/1/temp/DORINFO1.DEF", "Keep to STDIO."},
       {"in seconds"}},
      {"WWIV, CHAIN.TXT", "wwiv", "/wwiv/e/%N/temp/CHAIN.TXT", {"FD NODE=%N\n"}, {}},
      {"WWIV, DOOR32.SYS",
       "wwiv",
       "/wwiv/e/%N/temp/DOOR32.SYS",
       {"FD NODE=%N\n", "time left in seconds"},
       {}},
      {"another BBS, DOOR.SYS",
       "other",
       "/bbs/node%N/DOOR.SYS",
       {"  /usr/bin/varn10 /srv/doors/varnok/VARN<N>.CFG FD\n"},
       {}},
  };
  for (const auto& c : cases) {
    const std::string settings = Settings(c.bbs, c.drop_file);
    for (const auto& line : c.lines)
      EXPECT_NE(settings.find(line), std::string::npos) << c.what << ": " << line << "\n"
                                                        << settings;
    for (const auto& text : c.absent)
      EXPECT_EQ(settings.find(text), std::string::npos) << c.what << ": " << text << "\n"
                                                        << settings;
    // A sysop reads them in a terminal of 80 columns: only the command lines, with the
    // programs' path in them, may run longer.
    for (size_t at = 0, end; at < settings.size(); at = end + 1) {
      end = settings.find('\n', at);
      const std::string line = settings.substr(at, end - at);
      const auto columns =
          std::count_if(line.begin(), line.end(), [](char ch) { return (ch & 0xc0) != 0x80; });
      if (line.find("/usr/bin") == std::string::npos) {
        EXPECT_LE(columns, 80) << c.what << ": " << line;
      }
    }
  }
}

// What a BBS's recipe cannot take is refused before anything is written.
TEST(BbsSettings, WhatWwivAndMysticCannotTake) {
  struct Case {
    const char* bbs;
    const char* drop_file;
    const char* directory;
    const char* said;
  };
  const Case cases[] = {
      {"wwiv", "/wwiv/e/%N/temp/DORINFO%N.DEF", "/srv/doors/varnok", "dorinfo1.def for every node"},
      {"wwiv", "/wwiv/e/%N/temp/SFDOORS.DAT", "/srv/doors/varnok", "WWIV writes DORINFO1.DEF"},
      {"mystic", "/mystic/temp%N/DORINFO1.DEF", "/srv/doors/varnok", "door32.sys (D3)"},
      {"mystic", "/mystic/temp%N/door32.sys", "/srv/dos/varnok", "Mystic cuts out"},
  };
  for (const Case& c : cases) {
    const auto options =
        setup::ParseArguments({"--bbs", c.bbs, "--nodes", "4", "--drop-file", c.drop_file,
                               "--bbs-name", "Owl", "--sysop", "Jane Doe", c.directory},
                              "/");
    try {
      setup::CheckBbsTakes(options, setup::PathsBeside("/usr/bin/varnok-setup"));
      ADD_FAILURE() << c.bbs << " " << c.drop_file << " taken";
    } catch (const setup::SetupError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

// Synchronet's xtrn.ini section holds its flags as bits of settings=, which SCFG writes:
// pasted without it, the program is a DOS program there. Both recipes say so, and name
// the flags the line must hold.
TEST(BbsSettings, SynchronetsIniSectionNeedsTheSettingsLine) {
  const auto flat = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? ' ' : c;
    return out;
  };
  for (const char* drop_file : {"/sbbs/node%N/DOOR32.SYS", "/sbbs/node%N/DOOR.SYS"}) {
    const std::string settings = flat(Settings("synchronet", drop_file));
    const bool standard = std::string(drop_file).find("DOOR32") == std::string::npos;
    EXPECT_NE(settings.find("they are bits of a settings= line that SCFG writes"),
              std::string::npos)
        << settings;
    EXPECT_NE(settings.find("(\"DOS programs are not supported on this node\")"), std::string::npos)
        << settings;
    EXPECT_EQ(settings.find("I/O Method Standard):") != std::string::npos, standard) << settings;
  }
}

// After make install the same settings name /usr/local/bin.
TEST(BbsSettings, ThePathsOfTheInstall) {
  const std::string settings = Settings("synchronet", "/sbbs/node%N/DOOR32.SYS", "/usr/local/bin");
  EXPECT_NE(settings.find("  Command Line               /usr/local/bin/varn10 "), std::string::npos)
      << settings;
  EXPECT_EQ(settings.find("/usr/bin"), std::string::npos) << settings;
}

}  // namespace
