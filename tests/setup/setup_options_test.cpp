// varnok-setup's command line: what it takes, and the values it refuses before anything
// is written.
#include "setup/setup_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/setup_error.h"

namespace {

using Words = std::vector<std::string>;

// The layout matters to the other helpers and to the refusal cases: --bbs and its value come
// first, the directory comes last, and each option in between is followed by its value as a
// separate word. Code below finds the directory with back() or pop_back() and drops --bbs by
// erasing the first two words.
Words Standard() {
  return {"--bbs",      "synchronet",    "--nodes",
          "4",          "--drop-file",   "/sbbs/node%N/DOOR32.SYS",
          "--bbs-name", "Night Owl BBS", "--sysop",
          "Jane Doe",   "/opt/varnok"};
}

// The standard words with one option's value replaced (or added when missing).
Words With(const std::string& option, const std::string& value) {
  Words words = Standard();
  // Stopping one word early keeps words[i + 1] inside the vector; the last word is the directory,
  // so no option is missed.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == option) {
      words[i + 1] = value;
      return words;
    }
  // A missing option goes in front so that the directory stays last: With("--games-per-day", "0")
  // gives --games-per-day 0 --bbs synchronet and so on.
  words.insert(words.begin(), {option, value});
  return words;
}

Words WithDirectory(const std::string& directory) {
  Words words = Standard();
  words.back() = directory;
  return words;
}

// The second argument stands for the current directory, fixed here so that the expected paths do
// not depend on where the tests run.
setup::SetupOptions Parse(const Words& words) {
  return setup::ParseArguments(words, "/home/sysop");
}

TEST(SetupOptions, TheStandardCommandLine) {
  const auto o = Parse(Standard());
  EXPECT_EQ(o.bbs, setup::Bbs::kSynchronet);
  EXPECT_EQ(o.nodes, 4);
  EXPECT_EQ(o.drop_file, "/sbbs/node%N/DOOR32.SYS");
  // The kind is not among the words; it follows from the file name at the end of the drop file
  // path.
  EXPECT_EQ(o.drop_kind, setup::DropKind::kDoor32Sys);
  EXPECT_EQ(o.bbs_name, "Night Owl BBS");
  EXPECT_EQ(o.sysop_first_name, "Jane");
  EXPECT_EQ(o.sysop_last_name, "Doe");
  // Standard() has no --games-per-day, so this is the default.
  EXPECT_EQ(o.games_per_day, 3);
  // Also a default, built from the directory: /opt/varnok gives /opt/varnok/VARN.BUL.
  EXPECT_EQ(o.bulletin, "/opt/varnok/VARN.BUL");
  EXPECT_EQ(o.instructions, "");
  EXPECT_FALSE(o.force);
  EXPECT_EQ(o.directory, "/opt/varnok");
}

TEST(SetupOptions, OtherFormsAndValues) {
  // --option=value, names in UTF-8 written in code page 437, a last name of two words, a
  // relative directory taken from the current one.
  const auto o = Parse({"--bbs=ENIGMA", "--nodes=12", "--drop-file=/e/drop/node%N/DORINFO%N.DEF",
                        "--bbs-name=  Caf\xc3\xa9 \xe2\x95\x94 BBS ", "--sysop", "Ann van Dyke",
                        "--games-per-day", "10", "--bulletin", "/srv/text/VARNTOP.ANS",
                        "--instructions", "my.ans", "--force", "doors/varnok/"});
  // The value was given in capitals, so its case does not matter.
  EXPECT_EQ(o.bbs, setup::Bbs::kEnigma);
  EXPECT_EQ(o.nodes, 12);
  EXPECT_EQ(o.drop_kind, setup::DropKind::kDorinfoDef);
  // The blanks at both ends are gone, the one inside stays. The two bytes C3 A9 become the single
  // byte 82, and the three bytes E2 95 94 become C9.
  EXPECT_EQ(o.bbs_name, "Caf\x82 \xc9 BBS");
  EXPECT_EQ(o.sysop_first_name, "Ann");
  // The name is split at its first blank only, so the rest stays together.
  EXPECT_EQ(o.sysop_last_name, "van Dyke");
  EXPECT_EQ(o.games_per_day, 10);
  EXPECT_EQ(o.bulletin, "/srv/text/VARNTOP.ANS");
  EXPECT_EQ(o.instructions, "/home/sysop/my.ans");
  EXPECT_TRUE(o.force);
  // The slash at the end of doors/varnok/ is dropped.
  EXPECT_EQ(o.directory, "/home/sysop/doors/varnok");
  // One word: the sysop's first name, no last name.
  EXPECT_EQ(Parse(With("--sysop", "Sysop")).sysop_last_name, "");
  // The dot parts are folded away: ".." takes back /opt and "." adds nothing.
  EXPECT_EQ(Parse(WithDirectory("/opt/../srv/./varnok")).directory, "/srv/varnok");
}

TEST(SetupOptions, RefusedWithOneLineSayingWhy) {
  struct Case {
    const char* what;
    Words words;
    const char* said;  // a part of the refusal
  };
  // Nearly every row spoils one thing in words that otherwise parse, so the refusal can be tied to
  // it. Values sit just past a limit where there is one: 61 characters against 60, node 37 against
  // 36. The C1 row splits its literal because a hex escape takes every hex digit after it, and the
  // 2 would join \x9b.
  const Case cases[] = {
      {"no nodes", With("--nodes", "0"), "--nodes must be a whole number from 1 to 999, not 0"},
      {"too many nodes", With("--nodes", "10000"), "from 1 to 999, not 10000"},
      {"a sign", With("--nodes", "-2"), "--nodes must be a whole number"},
      {"not a number", With("--nodes", "4x"), "--nodes must be a whole number"},
      {"a huge number", With("--nodes", "99999999999999"), "--nodes must be a whole number"},
      {"no games", With("--games-per-day", "0"), "--games-per-day must be a whole number"},
      {"a BBS name with a line end", With("--bbs-name", "Night\nOwl"), "control character"},
      {"a BBS name with CR", With("--bbs-name", "Night Owl\r"), "control character"},
      {"a BBS name with ESC", With("--bbs-name", "\x1b[2JOwl"), "control character (U+001B)"},
      {"a BBS name with a C1 control",
       With("--bbs-name",
            "Owl\xc2\x9b"
            "2J"),
       "(U+009B)"},
      {"a BBS name not UTF-8", With("--bbs-name", "Owl \xff"), "is not UTF-8 text"},
      {"an overlong UTF-8 slash", With("--bbs-name", "Owl \xc0\xaf"), "is not UTF-8 text"},
      {"a glyph of the control range", With("--bbs-name", "Owl \xe2\x98\xba"),
       "which code page 437"},
      {"a character code page 437 lacks", With("--bbs-name", "Owl \xe2\x82\xac"),
       "holds U+20AC, which"},
      {"a blank BBS name", With("--bbs-name", "   "), "--bbs-name is empty"},
      {"a long BBS name", With("--bbs-name", std::string(61, 'x')), "longer than 60"},
      {"a sysop with a tab", With("--sysop", "Jane\tDoe"), "--sysop holds a control character"},
      {"a drop file path with a line end", With("--drop-file", "/sbbs/node%N/DOOR32.SYS\nX"),
       "--drop-file holds a control character"},
      {"a relative drop file", With("--drop-file", "node%N/DOOR32.SYS"), "must be a full path"},
      {"a drop file with a blank at its end", With("--drop-file", "/sbbs/node%N/DOOR32.SYS "),
       "begins or ends with a blank"},
      {"one drop file for four nodes", With("--drop-file", "/sbbs/DOOR32.SYS"), "must hold %N"},
      {"a drop file the door cannot read", With("--drop-file", "/sbbs/node%N/EXITINFO.BBS"),
       "the door reads no drop file named like /sbbs/node1/EXITINFO.BBS"},
      {"a node DORINFO cannot name", With("--nodes", "37"), "nodes 1 to 36"},
      {"a bulletin with a comma", With("--bulletin", "/srv/a,b.ans"), "may not hold a comma"},
      {"a relative bulletin", With("--bulletin", "VARN.BUL"), "--bulletin must be a full path"},
      {"a directory with a blank", WithDirectory("/opt/my doors"), "may hold only letters"},
      {"a directory with a line end", WithDirectory("/opt/var\nnok"), "may hold only letters"},
      {"a directory with %", WithDirectory("/opt/varnok%#"), "may hold only letters"},
      {"no directory",
       [] {
         Words w = Standard();
         w.pop_back();
         return w;
       }(),
       "DIRECTORY"},
      {"two directories",
       [] {
         Words w = Standard();
         w.push_back("/opt/other");
         return w;
       }(),
       "one DIRECTORY only"},
      {"an unknown option", With("--colour", "red"), "unknown option --colour"},
      {"an option without its value",
       [] {
         // The option takes the directory's place as the last word, so nothing follows it. The
         // directory is then missing too, and the expected text requires the missing value to be
         // what is reported.
         Words w = Standard();
         w.pop_back();
         w.push_back("--bulletin");
         return w;
       }(),
       "--bulletin needs a value"},
      {"an option given twice",
       [] {
         // Both 2 and 4 are valid counts, so only the repetition can be refused.
         Words w = Standard();
         w.insert(w.begin(), {"--nodes", "2"});
         return w;
       }(),
       "--nodes is given twice"},
      {"an unknown BBS", With("--bbs", "wildcat"), "--bbs wildcat is none of"},
      {"no BBS",
       [] {
         Words w = Standard();
         // Removes --bbs together with its value; a value left behind would be read as another
         // word of the command line.
         w.erase(w.begin(), w.begin() + 2);
         return w;
       }(),
       "--bbs"},
  };
  // The DORINFO case needs a DORINFO name.
  for (const auto& c : cases) {
    // The table is const, so the drop file is changed in a copy.
    Words words = c.words;
    // The row is found by its label, so the two strings must stay the same; otherwise the row
    // keeps its DOOR32.SYS path.
    if (std::string(c.what) == "a node DORINFO cannot name")
      for (auto& w : words)
        if (w == "/sbbs/node%N/DOOR32.SYS") w = "/bbs/drop/node%N/DORINFO%N.DEF";
    try {
      Parse(words);
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << c.what << ": taken";
    } catch (const setup::SetupError& e) {
      const std::string said = e.what();
      EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
      // Some rows put a line end in the value itself, so a refusal that quoted it raw would break
      // into two lines and fail here.
      EXPECT_EQ(said.find('\n'), std::string::npos) << c.what << ": " << said;
    }
  }
}

}  // namespace
