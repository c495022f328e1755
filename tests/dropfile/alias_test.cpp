// Which line of each drop file names the caller, and which carries an alias beside it:
// every text kind read with numbered lines, so the name and the alias show where they
// came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drop_file_fixture.h"
#include "dropfile/alias.h"

namespace {

using dropfile_testing::Lf;
using dropfile_testing::Load;

// Lines "<prefix>1" to "<prefix><count>", with the alias line (if any) "The Handle" and
// line 1 `first` when given (a kind whose first line must be a number).
std::string Numbered(const std::string& prefix, int count, int alias_line = 0,
                     const char* first = nullptr) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n)
    lines.push_back(n == alias_line ? "The Handle" : prefix + std::to_string(n));
  if (first != nullptr) lines[0] = first;
  return Lf(lines);
}

struct NameCase {
  const char* name;
  const char* path;
  int lines;       // the kind's line count
  int alias_line;  // 0: the kind has none
  const char* caller_name;
  const char* first_line = nullptr;  // line 1 when the kind needs a number there
};

class DropFileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DropFileNames, TheNameAndTheAliasComeFromTheirLines) {
  const NameCase& c = GetParam();
  const auto loaded = Load(c.path, Numbered("L", c.lines, c.alias_line, c.first_line));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  EXPECT_EQ(loaded.record.caller_name, c.caller_name);
  EXPECT_EQ(dropfile::AliasLine(loaded.record.dropfile_kind), c.alias_line);
  EXPECT_EQ(loaded.record.alias, c.alias_line > 0 ? "The Handle" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DropFileNames,
    ::testing::Values(NameCase{"DoorSys", "/bbs/DOOR.SYS", 52, 36, "L10"},
                      NameCase{"Door32Sys", "/bbs/door32.sys", 11, 7, "L6", "0"},
                      NameCase{"ChainTxt", "/bbs/CHAIN.TXT", 29, 2, "L3"},
                      NameCase{"CallinfoBbs", "/bbs/CALLINFO.BBS", 36, 0, "L1"},
                      NameCase{"DorinfoDef", "/bbs/DORINFO1.DEF", 13, 0, "L7 L8"},
                      NameCase{"SfdoorsDat", "/bbs/SFDOORS.DAT", 33, 0, "L2"},
                      NameCase{"TribbsSys", "/bbs/TRIBBS.SYS", 18, 0, "L2"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// USERINFO.DAT names the caller itself; the alias is its DOOR.SYS's.
TEST(DropFileAliases, UserinfoDatTakesTheAliasOfTheDoorSysBesideIt) {
  testing_support::MemoryDropFileIo io;
  io.files["/bbs/DOOR.SYS"] = Numbered("D", 52, 36);
  const auto loaded = Load(io, "/bbs/USERINFO.DAT", Numbered("U", 19));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  EXPECT_EQ(loaded.record.caller_name, "U1");
  EXPECT_EQ(loaded.record.alias, "The Handle");
}

// GTUSER.BBS: first and last name from their fields, no alias.
TEST(DropFileAliases, GtuserBbsHasNoAlias) {
  const auto loaded = Load("/bbs/GTUSER.BBS", "A Jane Doe x 2400 ANSI 01-01-80 60 60 x 10:00\n");
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  EXPECT_EQ(loaded.record.caller_name, "Jane Doe");
  EXPECT_EQ(loaded.record.alias, "");
}

// An alias goes into the game's files and onto other callers' screens as a name does.
TEST(DropFileAliases, AnAliasIsCleanedOfControlBytes) {
  std::string text = Numbered("L", 11, 0, "0");
  text.replace(text.find("L7"), 2, "\x1b[2JH\x7f");
  const auto loaded = Load("/bbs/DOOR32.SYS", text);
  EXPECT_EQ(loaded.record.alias, "?[2JH?");
}

}  // namespace
