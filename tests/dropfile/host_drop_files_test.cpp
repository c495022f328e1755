// The drop files of two BBSes as they were seen to write them, kept byte for byte under
// fixtures/ (line ends, case of the names, empty lines): WWIV 5 writes all four kinds in
// lower case into the node's e/<node>/temp (dorinfo1.def in CR LF lines, the others in
// LF; door.sys line 1 "COM1" without a colon, door32.sys comm type 0 with the time left
// in seconds, no node in dorinfo1.def's name or in chain.txt), Mystic 1.10 in LF lines into
// temp<node>/ (door32.sys in lower case, comm type 2 with handle 0, its node terminal).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::Load;

std::string Fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VARNOK_SOURCE_DIR) / "tests/dropfile/fixtures" / name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct HostCase {
  const char* name;
  const char* fixture;  // under fixtures/
  const char* path;     // configuration line 1, upper-cased as the start-up does
  int kind;
  const char* caller_name;
  const char* alias;
  int local_mode;
  int com_port;
  int node;
  int minutes;
};

class HostDropFile : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostDropFile, ReadsAsTheHostWroteIt) {
  const HostCase& c = GetParam();
  const std::string bytes = Fixture(c.fixture);
  ASSERT_FALSE(bytes.empty()) << c.fixture;
  const auto loaded = Load(c.path, bytes);
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, c.kind);
  EXPECT_EQ(r.caller_name, c.caller_name);
  EXPECT_EQ(r.alias, c.alias);
  EXPECT_EQ(r.local_mode, c.local_mode);
  EXPECT_EQ(r.com_port, c.com_port);
  EXPECT_EQ(r.node_number, c.node);
  EXPECT_EQ(r.minutes_allowed, c.minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostDropFile,
    ::testing::Values(
        // WWIV's alias on line 7 and an empty line 8: the name has no blank at its end,
        // and it is the alias the other files carry, so with ALIAS it is one player.
        HostCase{"WwivDorinfo1Def", "wwiv/dorinfo1.def", "/OPT/WWIV/E/2/TEMP/DORINFO1.DEF", 6,
                 "ANN CALLER", "", 0, 1, 1, 60},
        HostCase{"WwivChainTxt", "wwiv/chain.txt", "/OPT/WWIV/E/2/TEMP/CHAIN.TXT", 5, "Ann Caller",
                 "ANN CALLER", 0, 1, 1, 60},
        // "COM1" without the colon is a remote port.
        HostCase{"WwivDoorSys", "wwiv/door.sys", "/OPT/WWIV/E/2/TEMP/DOOR.SYS", 3, "Ann Caller",
                 "ANN CALLER", 0, 1, 2, 60},
        // Comm type 0 reads as local; only FD makes the door take the caller on standard
        // I/O. Line 9 is in seconds, taken as minutes.
        HostCase{"WwivDoor32Sys", "wwiv/door32.sys", "/OPT/WWIV/E/2/TEMP/DOOR32.SYS", 11,
                 "Ann Caller", "ANN CALLER", 1, 0, 2, 3600},
        HostCase{"MysticDoor32Sys", "mystic/door32.sys", "/OPT/MYSTIC/TEMP1/DOOR32.SYS", 11,
                 "Ann Caller", "Ann", 0, 0, 1, 60},
        HostCase{"MysticDoorSys", "mystic/DOOR.SYS", "/OPT/MYSTIC/TEMP1/DOOR.SYS", 3, "Ann Caller",
                 "Ann", 0, 1, 1, 60}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

// Mystic's DOOR32.SYS names its node terminal, descriptor 0, as a telnet connection.
TEST(HostDropFile, MysticNamesItsTerminalAsTheHandle) {
  const auto loaded = Load("/OPT/MYSTIC/TEMP1/DOOR32.SYS", Fixture("mystic/door32.sys"));
  EXPECT_EQ(loaded.record.comm_type, 2);
  EXPECT_EQ(loaded.record.comm_handle, "0");
  EXPECT_EQ(loaded.record.baud_text, "38400");
}

}  // namespace
