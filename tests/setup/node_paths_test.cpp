// A node's drop file from the sysop's pattern, and its kind as the door tells it.
#include "setup/node_paths.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "dropfile/caller_record.h"
#include "dropfile/dispatch.h"
#include "support/memory_drop_file_io.h"

namespace {

using setup::DropKind;

TEST(DorinfoNodeCharacter, OneCharacterPerNode) {
  const std::pair<int, std::optional<char>> cases[] = {
      {1, '1'},  {9, '9'},          {10, '0'},          {11, 'a'},         {12, 'b'},
      {36, 'z'}, {0, std::nullopt}, {37, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [node, character] : cases)
    EXPECT_EQ(setup::DorinfoNodeCharacter(node), character) << node;
}

TEST(DropFileForNode, TheNodeNumberAndTheDorinfoCharacter) {
  struct Case {
    const char* pattern;
    int node;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"/sbbs/node%N/DOOR32.SYS", 12, "/sbbs/node12/DOOR32.SYS"},
      {"/sbbs/node%N/DOOR.SYS", 1, "/sbbs/node1/DOOR.SYS"},
      // In a DORINFO name the node's character, in the directory its number.
      {"/bbs/drop/node%N/DORINFO%N.DEF", 3, "/bbs/drop/node3/DORINFO3.DEF"},
      {"/bbs/drop/node%N/DORINFO%N.DEF", 10, "/bbs/drop/node10/DORINFO0.DEF"},
      {"/bbs/drop/node%N/DORINFO%N.DEF", 11, "/bbs/drop/node11/DORINFOa.DEF"},
      {"/bbs/drop/node%N/dorinfo%N.def", 36, "/bbs/drop/node36/dorinfoz.def"},
      {"C:\\BBS\\NODE%N\\DORINFO%N.DEF", 12, "C:\\BBS\\NODE12\\DORINFOb.DEF"},
      {"/bbs/drop/node%N/DORINFO%N.DEF", 37, std::nullopt},
      // A fixed DORINFO1.DEF in each node's directory names any node.
      {"/sbbs/node%N/DORINFO1.DEF", 250, "/sbbs/node250/DORINFO1.DEF"},
      {"/bbs/DOOR.SYS", 5, "/bbs/DOOR.SYS"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(setup::DropFileForNode(c.pattern, c.node), c.path) << c.pattern << " " << c.node;
}

// The kinds as the door itself chooses its reader for the same paths.
TEST(DropKindOf, AgreesWithTheDoor) {
  struct Case {
    const char* path;
    std::optional<DropKind> kind;
    dropfile::DropFileKind door_kind;
  };
  using K = dropfile::DropFileKind;
  const Case cases[] = {
      {"/sbbs/node1/DOOR32.SYS", DropKind::kDoor32Sys, K::Door32Sys},
      {"/max/node1/door32.sys", DropKind::kDoor32Sys, K::Door32Sys},
      {"/sbbs/node1/DOOR.SYS", DropKind::kDoorSys, K::DoorSys},
      {"/bbs/MYDOOR.SYS", DropKind::kDoorSys, K::DoorSys},
      {"/bbs/node11/DORINFOa.DEF", DropKind::kDorinfoDef, K::DorinfoDef},
      {"/bbs/DORINFO.DEF", DropKind::kDorinfoDef, K::DorinfoDef},
      {"/bbs/GTUSER.BBS", DropKind::kGtuserBbs, K::GtuserBbs},
      {"/pcb/PCBOARD.SYS", DropKind::kOther, K::PcboardSys},
      {"/bbs/CHAIN.TXT", DropKind::kOther, K::ChainTxt},
      {"/bbs/XUSERS.SYS", DropKind::kOther, K::UsersSys},
      {"/bbs/TRIBBS.SYS", DropKind::kOther, K::TribbsSys},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setup::DropKindOf(c.path), c.kind) << c.path;
    EXPECT_EQ(dropfile::DropFileKindForPath(c.path), static_cast<int>(c.door_kind)) << c.path;
  }
  for (const char* path : {"/bbs/README.TXT", "/bbs/DOOR32.SYS.bak", "/bbs/"}) {
    EXPECT_EQ(setup::DropKindOf(path), std::nullopt) << path;
    EXPECT_EQ(dropfile::DropFileKindForPath(path), 0) << path;
  }
}

// The door reads nodes 1 to 9 back from the names %N gives (node 10 and on read as 1,
// as the door reads every name that holds no digit there).
TEST(DropFileForNode, TheDoorReadsTheNodeOfADorinfoName) {
  for (int node = 1; node <= 9; ++node) {
    const auto path = setup::DropFileForNode("/bbs/drop/node%N/DORINFO%N.DEF", node);
    ASSERT_TRUE(path);
    dropfile::CallerRecord record;
    record.dropfile_path = common::ToUpper(*path);
    testing_support::MemoryDropFileIo io;
    io.files[record.dropfile_path] =
        "Test BBS\nSys\nOp\nCOM1\n38400 BAUD,N,8,1\n0\nAnn\nCaller\nTown\n1\n100\n60\n-1\n";
    const auto outcome = dropfile::ReadDropFile(
        record, io, [] { return std::optional<std::string>(); }, {2026, 12, 22, 15, 0, 0, 0});
    ASSERT_EQ(outcome.status, dropfile::ReadOutcome::Status::kOk) << *path;
    EXPECT_EQ(record.node_number, node) << *path;
  }
}

}  // namespace
