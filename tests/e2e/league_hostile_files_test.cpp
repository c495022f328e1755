// The real varnleague against files that are no plain files of theirs, in its door
// directory and in the mailer's outbound: a FIFO, a link to /dev/zero and a sparse 4 GiB
// file in the place of each file it reads (and a hard link for the flow file). Each run
// ends at once with exit status 1 and one line naming the file: nothing blocks on a
// FIFO, nothing reads /dev/zero or the sparse file until memory runs out, nothing is
// written through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "league/files/address.h"
#include "league/packet/keys.h"
#include "league_test_files.h"
#include "support/door_process.h"
#include "support/league_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::KeysOf;
using e2e::ReadFile;
using e2e::WriteFile;
using testing_support::RunLeague;

// Runs varnleague once for each row of a table, with one file of a freshly made league swapped for
// a FIFO, a link or a huge file. The fixture first builds a hub and a member whose keys, addresses
// and folders fit together, so that the swapped file is what stops the run. The test then makes
// the swap, runs the row's command in that board's door directory under a fixed clock, and checks
// the exit status, the message and the member's secret key.
const std::map<std::string, std::string> kClock = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}};

enum class Kind { kFifo, kZeroLink, kSparse, kHardLinkToTheKey };

struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  const char* board;  // "hub" or "member"
  const char* command;
  // A flow or busy file is named for the hub's net and node in hex: 21:1/100 gives 0001 and 0064,
  // hence 00010064.
  const char* file;  // below the board's folder
  Kind kind;
  // Matched as a substring, so a row may stop at "is larger than" and leave the limit out.
  const char* says;  // on standard error
};

// The expected words differ by file as well as by kind. A busy flag gives the same answer whatever
// stands in its place. The config's link is followed and its target judged, hence "a character
// device", while a link in place of the score file is itself refused.
const Case kCases[] = {
    {"BusyFlagFifo", "member", "send", "outb/00010064.bsy", Kind::kFifo, "outbound is busy"},
    {"BusyFlagZero", "member", "send", "outb/00010064.bsy", Kind::kZeroLink, "outbound is busy"},
    {"BusyFlagSparse", "member", "send", "outb/00010064.bsy", Kind::kSparse, "outbound is busy"},
    {"FlowFileFifo", "member", "send", "outb/00010064.flo", Kind::kFifo,
     "00010064.flo is not a plain file (a FIFO)"},
    {"FlowFileZero", "member", "send", "outb/00010064.flo", Kind::kZeroLink,
     "00010064.flo is a symbolic link"},
    {"FlowFileSparse", "member", "send", "outb/00010064.flo", Kind::kSparse,
     "00010064.flo is larger than 4 MiB"},
    {"FlowFileHardLink", "member", "send", "outb/00010064.flo", Kind::kHardLinkToTheKey,
     "00010064.flo has other names (hard links)"},
    {"ConfigFifo", "member", "send", "door/VARNLEAG.CFG", Kind::kFifo,
     "VARNLEAG.CFG is not a plain file (a FIFO)"},
    {"ConfigZero", "member", "send", "door/VARNLEAG.CFG", Kind::kZeroLink,
     "VARNLEAG.CFG is not a plain file (a character device)"},
    {"ConfigSparse", "member", "send", "door/VARNLEAG.CFG", Kind::kSparse,
     "VARNLEAG.CFG is larger than 64 KB"},
    {"ScoresFifo", "member", "send", "door/VARN.SCR", Kind::kFifo,
     "VARN.SCR is not a plain file (a FIFO)"},
    {"ScoresZero", "member", "send", "door/VARN.SCR", Kind::kZeroLink,
     "VARN.SCR is a symbolic link"},
    {"ScoresSparse", "member", "send", "door/VARN.SCR", Kind::kSparse, "VARN.SCR is larger than"},
    {"SequenceFifo", "member", "send", "door/VARNLEAG.SEQ", Kind::kFifo,
     "VARNLEAG.SEQ is not a plain file (a FIFO)"},
    {"SequenceZero", "member", "send", "door/VARNLEAG.SEQ", Kind::kZeroLink,
     "VARNLEAG.SEQ is a symbolic link"},
    {"SequenceSparse", "member", "send", "door/VARNLEAG.SEQ", Kind::kSparse,
     "VARNLEAG.SEQ is larger than"},
    {"HubKeyFifo", "member", "receive", "door/VARNHUB.PUB", Kind::kFifo,
     "VARNHUB.PUB is not a plain file (a FIFO)"},
    {"KeptTableFifo", "member", "receive", "door/VARNLEAG.SCR", Kind::kFifo,
     "VARNLEAG.SCR is not a plain file (a FIFO)"},
    {"KeptTableZero", "member", "receive", "door/VARNLEAG.SCR", Kind::kZeroLink,
     "VARNLEAG.SCR is a symbolic link"},
    {"LogFifo", "member", "send", "door/VARNLEAG.LOG", Kind::kFifo,
     "VARNLEAG.LOG is not a plain file (a FIFO)"},
    {"LogZero", "member", "send", "door/VARNLEAG.LOG", Kind::kZeroLink,
     "VARNLEAG.LOG is a symbolic link"},
    {"MembersFifo", "hub", "hub", "door/VARNLEAG.MEM", Kind::kFifo,
     "VARNLEAG.MEM is not a plain file (a FIFO)"},
    {"MembersZero", "hub", "hub", "door/VARNLEAG.MEM", Kind::kZeroLink,
     "VARNLEAG.MEM is a symbolic link"},
    {"MembersSparse", "hub", "hub", "door/VARNLEAG.MEM", Kind::kSparse,
     "VARNLEAG.MEM is larger than"},
    {"StateFifo", "hub", "hub", "door/VARNHUB/STATE", Kind::kFifo,
     "VARNHUB/STATE is not a plain file (a FIFO)"},
    {"StateZero", "hub", "hub", "door/VARNHUB/STATE", Kind::kZeroLink,
     "VARNHUB/STATE is a symbolic link"},
    {"StateSparse", "hub", "hub", "door/VARNHUB/STATE", Kind::kSparse,
     "VARNHUB/STATE is larger than"},
    {"WinnersFifo", "hub", "hub", "door/VARNLEAG.WIN", Kind::kFifo,
     "VARNLEAG.WIN is not a plain file (a FIFO)"},
    {"WinnersZero", "hub", "hub", "door/VARNLEAG.WIN", Kind::kZeroLink,
     "VARNLEAG.WIN is a symbolic link"},
    {"WinnersSparse", "hub", "hub", "door/VARNLEAG.WIN", Kind::kSparse,
     "VARNLEAG.WIN is larger than"},
};

class HostileFiles : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    for (const char* board : {"hub", "member"}) {
      const fs::path root = dir_.path() / board;
      for (const char* folder : {"door", "outb", "inb"}) fs::create_directories(root / folder);
      // Compared as a std::string, since == on two char pointers would compare addresses.
      const bool is_hub = std::string(board) == "hub";
      WriteFile(root / "door" / "VARNLEAG.CFG",
                std::string("League Pyramid League\nAddress ") +
                    (is_hub ? "21:1/100" : "21:1/101") + "\nBoard " +
                    (is_hub ? "Hub BBS" : "Night Owl") + "\nHub 21:1/100\nOutbound " +
                    (root / "outb").string() + "\nInbound " + (root / "inb").string() + "\n");
      // Seed 1 is the hub's and seed 2 the member's. The public key file and the members file
      // below use the same seeds, and must, for the two boards to know each other.
      const league::KeyPair keys = KeysOf(is_hub ? 1 : 2);
      WriteFile(root / "door" / "VARNLEAG.KEY", league::SecretKeyFileText(keys, board));
      // A key file that its group may write ends the run with a line of its own, which would hide
      // the one the case expects.
      fs::permissions(root / "door" / "VARNLEAG.KEY",
                      fs::perms::owner_read | fs::perms::owner_write);
      WriteFile(root / "door" / "VARNHUB.PUB",
                league::PublicKeyFileText(KeysOf(1).public_key, "the hub"));
      WriteFile(root / "door" / "VARN.SCR", "\"12-22-2026\"\r\n\"Test Caller\"\r\n100\r\n");
    }
    WriteFile(dir_.path() / "hub" / "door" / "VARNLEAG.MEM",
              "21:1/101 " + league::Hex(KeysOf(2).public_key.bytes) + "\n");
    // STATE is put inside this folder, and mkfifo, symlink and open do not make a missing parent.
    fs::create_directories(dir_.path() / "hub" / "door" / "VARNHUB");
  }
  testing_support::TempDir dir_{"varnok-league-hostile"};
};

TEST_P(HostileFiles, EndTheRunAtOnceWithALineNamingThem) {
  const Case& c = GetParam();
  const fs::path board = dir_.path() / c.board;
  const fs::path file = board / c.file;
  const fs::path key = dir_.path() / "member" / "door" / "VARNLEAG.KEY";
  const std::string key_bytes = ReadFile(key);
  std::error_code ec;
  // The name must be free: mkfifo and both kinds of link fail on an existing one. Some files, such
  // as the flow file, are not there yet, which remove doesn't count as an error.
  fs::remove(file, ec);
  switch (c.kind) {
    case Kind::kFifo:
      // Nobody opens the other end, so a plain blocking open for reading would wait forever.
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
      break;
    case Kind::kZeroLink:
      fs::create_symlink("/dev/zero", file);
      break;
    case Kind::kSparse: {
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      // 4 << 30 is 4,294,967,296 bytes, too many for a 32-bit int, so the shift is done in off_t.
      // The file gets its length without any data being written.
      ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
      close(fd);
      break;
    }
    case Kind::kHardLinkToTheKey:
      // The flow file becomes a second name for the member's secret key, so a line added to it
      // would land in the key. Both names lie below one temporary directory, as a hard link can't
      // cross file systems.
      fs::create_hard_link(key, file);
      break;
  }
  const auto run = RunLeague(board / "door", {c.command}, kClock, 20000);
  // An exit code of -1 stands for a run that did not end in time, so the test stops here with a
  // message of its own.
  ASSERT_NE(run.exit_code, -1) << "varnleague " << c.command << " hangs on " << c.file;
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  // Counts line ends, so a second message fails the case, and so does a line left unfinished.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // Checked for every kind, though it matters most for the hard link.
  EXPECT_EQ(ReadFile(key), key_bytes);
}

INSTANTIATE_TEST_SUITE_P(LeagueEndToEnd, HostileFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
