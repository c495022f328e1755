// The league in folders other users may write, with real users (the tests run as root;
// they skip otherwise). In a door directory open to every user (mode 1777, as shared BBS
// trees have it), another user's VARNHUB/, key file, members file, bad/ or log link, or
// one of the BBS user's own that others may write, ends the run with one line and exit 1
// before anything of it is used. And the BBS user's varnleague and a mailer (the real
// binkd) running as another user of one group move the mail both ways.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "binkd_node.h"
#include "league/files/address.h"
#include "league/mail/inbound.h"
#include "league/packet/keys.h"
#include "league_test_files.h"
#include "league_users.h"
#include "support/door_process.h"
#include "support/league_process.h"

namespace {

namespace fs = std::filesystem;
using e2e::KeysOf;
using e2e::ReadFile;
using e2e::WriteFile;
using testing_support::RunAs;

const std::map<std::string, std::string> kClock = {{"VARNOK_TEST_CLOCK", "2026-12-22 15:00:00"}};

// The BBS's user (varnleague's) and another user; for the mail, the mailer's user, both
// in one group besides their own.
struct Users {
  RunAs bbs;
  RunAs other;
  gid_t shared = 0;
};

Users MakeUsers() {
  const std::vector<uint32_t> uids = e2e::UnusedUserIds(61000, 2);
  const std::vector<uint32_t> gids = e2e::UnusedGroupIds(61100, 3);
  Users u;
  u.shared = gids[2];
  u.bbs = {uids[0], gids[0], {gids[0], u.shared}};
  u.other = {uids[1], gids[1], {gids[1], u.shared}};
  return u;
}

struct Board {
  std::string address;
  std::string name;
  uint8_t seed;
  fs::path root;
  fs::path door() const { return root / "door"; }
  fs::path outbound() const { return root / "outb"; }
  fs::path inbound() const { return root / "inb"; }
};

// A board's door directory, the BBS user's, open to every user (1777); its outbound and
// inbound the shared group's (0775, no set-group-id bit: the files take the group from
// varnleague).
void MakeBoard(const Board& b, const Users& users) {
  for (const fs::path& p : {b.root, b.door(), b.outbound(), b.inbound()}) fs::create_directories(p);
  e2e::Give(b.root, 0, 0, 0755);
  e2e::Give(b.door(), users.bbs.uid, users.bbs.gid, 01777);
  e2e::Give(b.outbound(), 0, users.shared, 0775);
  e2e::Give(b.inbound(), 0, users.shared, 0775);
  const auto own = [&](const fs::path& path, const std::string& bytes, mode_t mode) {
    WriteFile(path, bytes);
    e2e::Give(path, users.bbs.uid, users.bbs.gid, mode);
  };
  own(b.door() / "VARNLEAG.CFG",
      "League Pyramid League\nAddress " + b.address + "\nBoard " + b.name +
          "\nHub 21:1/100\nOutbound " + b.outbound().string() + "\nInbound " +
          b.inbound().string() + "\n",
      0644);
  own(b.door() / "VARNLEAG.KEY", league::SecretKeyFileText(KeysOf(b.seed), b.name), 0600);
  own(b.door() / "VARNHUB.PUB", league::PublicKeyFileText(KeysOf(1).public_key, "the hub"), 0644);
}

std::string MemberLine(const Board& b) {
  return b.address + " " + league::Hex(KeysOf(b.seed).public_key.bytes) + "\n";
}

testing_support::LeagueResult RunAsUser(const Board& b, const std::string& command,
                                        const RunAs& as) {
  testing_support::LeagueOptions options;
  options.directory = b.door();
  options.args = {"-v", command};
  options.env = kClock;
  options.as = as;
  options.umask = 002;
  return testing_support::RunLeague(options);
}

struct TrustCase {
  const char* name;
  const char* command;  // run on the hub ("hub") or the member ("send", "receive")
  // What is done to the boards before the run: by the other user, or by root for the
  // BBS's user.
  void (*prepare)(const Board& hub, const Board& member, const Users& users);
  const char* says;
};

void AsOther(const Users& users, const std::function<void()>& work) {
  ASSERT_TRUE(e2e::AsUser(users.other, work));
}

const TrustCase kTrustCases[] = {
    {"AnotherUsersHubFolder", "hub",
     [](const Board& hub, const Board&, const Users& users) {
       // Made before the hub's first run, with a state that names a winner of its own.
       AsOther(users, [&] {
         fs::create_directory(hub.door() / "VARNHUB");
         WriteFile(hub.door() / "VARNHUB" / "STATE",
                   "varnok-hub-state\t1\ntable\t0\t\nclosed\t2026-11\nwinner\t2026-11\t999999\t"
                   "11-30-2026\t21:1/101\tNight Owl\tMallory\n");
       });
     },
     "the folder VARNHUB belongs to uid"},
    {"HubFolderOthersMayWrite", "hub",
     [](const Board& hub, const Board&, const Users& users) {
       fs::create_directory(hub.door() / "VARNHUB");
       e2e::Give(hub.door() / "VARNHUB", users.bbs.uid, users.bbs.gid, 0777);
     },
     "the folder VARNHUB may be written by group or others (mode 0777)"},
    {"HubFolderItsGroupMayWrite", "hub",
     [](const Board& hub, const Board&, const Users& users) {
       fs::create_directory(hub.door() / "VARNHUB");
       e2e::Give(hub.door() / "VARNHUB", users.bbs.uid, users.shared, 0775);
     },
     "the folder VARNHUB may be written by group or others (mode 0775)"},
    {"HubFolderALink", "hub",
     [](const Board& hub, const Board&, const Users& users) {
       AsOther(users, [&] {
         fs::create_directory(hub.root / "door" / "elsewhere");
         fs::create_directory_symlink(hub.door() / "elsewhere", hub.door() / "VARNHUB");
       });
     },
     "VARNHUB is a symbolic link"},
    {"BadFolderALink", "receive",
     [](const Board&, const Board& member, const Users& users) {
       AsOther(users, [&] {
         fs::create_directory(member.door() / "mine");
         fs::create_directory_symlink(member.door() / "mine", member.door() / "bad");
       });
       WriteFile(member.inbound() / (league::PacketTag("Pyramid League") + "-21-1-101-7.vlt"),
                 "no table\n");
     },
     "bad is a symbolic link"},
    {"HubKeyOfAnotherUser", "receive",
     [](const Board&, const Board& member, const Users& users) {
       fs::remove(member.door() / "VARNHUB.PUB");  // none yet: the other user puts one there
       AsOther(users, [&] {
         WriteFile(member.door() / "VARNHUB.PUB",
                   league::PublicKeyFileText(KeysOf(9).public_key, "not the hub"));
       });
     },
     "the key file VARNHUB.PUB belongs to uid"},
    {"HubKeyOthersMayWrite", "receive",
     [](const Board&, const Board& member, const Users&) {
       chmod((member.door() / "VARNHUB.PUB").c_str(), 0666);
     },
     "the key file VARNHUB.PUB may be written by group or others (mode 0666)"},
    {"SecretKeyItsGroupMayWrite", "send",
     [](const Board&, const Board& member, const Users&) {
       chmod((member.door() / "VARNLEAG.KEY").c_str(), 0620);
     },
     "the key file VARNLEAG.KEY may be written by group or others (mode 0620)"},
    {"MembersFileOfAnotherUser", "hub",
     [](const Board& hub, const Board&, const Users& users) {
       AsOther(users, [&] {
         WriteFile(hub.door() / "VARNLEAG.MEM",
                   "21:1/101 " + league::Hex(KeysOf(9).public_key.bytes) + "\n");
       });
     },
     "the members file VARNLEAG.MEM belongs to uid"},
    {"MembersFileItsGroupMayWrite", "hub",
     [](const Board& hub, const Board& member, const Users& users) {
       WriteFile(hub.door() / "VARNLEAG.MEM", MemberLine(member));
       e2e::Give(hub.door() / "VARNLEAG.MEM", users.bbs.uid, users.shared, 0664);
     },
     "the members file VARNLEAG.MEM may be written by group or others (mode 0664)"},
    {"LogALinkToTheScoreFile", "send",
     [](const Board&, const Board& member, const Users& users) {
       WriteFile(member.door() / "VARN.SCR", "\"12-22-2026\"\r\n\"Test Caller\"\r\n100\r\n");
       e2e::Give(member.door() / "VARN.SCR", users.bbs.uid, users.bbs.gid, 0644);
       AsOther(users, [&] {
         fs::create_symlink(member.door() / "VARN.SCR", member.door() / "VARNLEAG.LOG");
       });
     },
     "VARNLEAG.LOG is a symbolic link"},
};

class WhatOthersMayWrite : public ::testing::TestWithParam<TrustCase> {};

TEST_P(WhatOthersMayWrite, EndsTheRunWithOneLineBeforeAnythingIsUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the league as two real users";
  testing_support::TempDir dir("varnok-league-trust");
  const Users users = MakeUsers();
  const Board hub{"21:1/100", "Hub BBS", 1, dir.path() / "hub"};
  const Board member{"21:1/101", "Night Owl", 2, dir.path() / "member"};
  e2e::Give(dir.path(), 0, 0, 0755);
  MakeBoard(hub, users);
  MakeBoard(member, users);
  const TrustCase& c = GetParam();
  c.prepare(hub, member, users);
  if (::testing::Test::HasFatalFailure()) return;
  if (!fs::exists(hub.door() / "VARNLEAG.MEM")) {
    WriteFile(hub.door() / "VARNLEAG.MEM", MemberLine(member));
    e2e::Give(hub.door() / "VARNLEAG.MEM", users.bbs.uid, users.bbs.gid, 0644);
  }
  const std::string scores = ReadFile(member.door() / "VARN.SCR");
  const Board& board = std::string(c.command) == "hub" ? hub : member;
  const auto run = RunAsUser(board, c.command, users.bbs);
  if (run.exit_code == 125 || run.exit_code == 127)
    GTEST_SKIP() << "the build is out of another user's reach";
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // Nothing was made of it: no table signed, nothing listed for the mailer, no file of
  // the BBS user's written through a link, no packet moved into another user's folder.
  EXPECT_FALSE(fs::exists(hub.door() / "VARNHUB" / "TABLE.VLT"));
  EXPECT_FALSE(fs::exists(hub.door() / "elsewhere" / "TABLE.VLT"));
  EXPECT_FALSE(fs::exists(hub.outbound() / "00010065.flo"));
  EXPECT_FALSE(fs::exists(hub.door() / "VARNLEAG.SCR"));
  EXPECT_EQ(ReadFile(member.door() / "VARN.SCR"), scores);
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(member.door() / "mine", ec) || ec);
}

INSTANTIATE_TEST_SUITE_P(LeagueEndToEnd, WhatOthersMayWrite, ::testing::ValuesIn(kTrustCases),
                         [](const auto& info) { return std::string(info.param.name); });

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

gid_t GroupOf(const fs::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

// varnleague as the BBS's user, binkd as the mailer's user, one group between them: the
// standings reach the hub, the table reaches the other member, and binkd never finds a
// file it may not open.
TEST(LeagueEndToEnd, TheBbsUserAndTheMailerOfOneGroupMoveTheMail) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the league as two real users";
  ASSERT_TRUE(fs::exists("/usr/sbin/binkd")) << "binkd is missing: tools/install-deps.sh";
  testing_support::TempDir dir("varnok-league-group");
  const Users users = MakeUsers();
  e2e::Give(dir.path(), 0, 0, 0755);
  const Board hub{"21:1/100", "Hub BBS", 1, dir.path() / "hub"};
  const Board b{"21:1/101", "Night Owl", 2, dir.path() / "b"};
  const Board c{"21:1/102", "Other Place", 3, dir.path() / "c"};
  for (const Board* board : {&hub, &b, &c}) {
    MakeBoard(*board, users);
    e2e::Give(board->door(), users.bbs.uid, users.bbs.gid, 0755);
  }
  WriteFile(hub.door() / "VARNLEAG.MEM", MemberLine(b) + MemberLine(c));
  e2e::Give(hub.door() / "VARNLEAG.MEM", users.bbs.uid, users.bbs.gid, 0644);
  WriteFile(b.door() / "VARN.SCR", "\"12-22-2026\"\r\n\"Test Caller\"\r\n4242\r\n");
  e2e::Give(b.door() / "VARN.SCR", users.bbs.uid, users.bbs.gid, 0644);

  const std::vector<int> ports = e2e::FreeLoopbackPorts(3);
  e2e::BinkdNode hub_mailer(hub.root / "binkd", hub.address, ports[0], hub.outbound(),
                            hub.inbound(),
                            {{b.address, ports[1], "pwB"}, {c.address, ports[2], "pwC"}});
  e2e::BinkdNode b_mailer(b.root / "binkd", b.address, ports[1], b.outbound(), b.inbound(),
                          {{hub.address, ports[0], "pwB"}});
  e2e::BinkdNode c_mailer(c.root / "binkd", c.address, ports[2], c.outbound(), c.inbound(),
                          {{hub.address, ports[0], "pwC"}});
  for (e2e::BinkdNode* mailer : {&hub_mailer, &b_mailer, &c_mailer}) {
    mailer->RunAs(users.other, 002);
    ASSERT_TRUE(mailer->StartServer()) << mailer->log();
  }

  const auto send = RunAsUser(b, "send", users.bbs);
  if (send.exit_code == 125 || send.exit_code == 127)
    GTEST_SKIP() << "the build is out of another user's reach";
  ASSERT_EQ(send.exit_code, 0) << send.err;
  // Made for the mailer: its group may write the flow file binkd rewrites as it sends.
  EXPECT_EQ(ModeOf(b.outbound() / "00010064.flo"), 0664u);
  EXPECT_EQ(GroupOf(b.outbound() / "00010064.flo"), users.shared);
  ASSERT_EQ(b_mailer.Poll(hub.address), 0) << b_mailer.log();
  EXPECT_FALSE(fs::exists(b.outbound() / "00010064.flo")) << b_mailer.log();

  const auto hub_run = RunAsUser(hub, "hub", users.bbs);
  ASSERT_EQ(hub_run.exit_code, 0) << hub_run.err;
  EXPECT_NE(hub_run.out.find("1 standings taken"), std::string::npos) << hub_run.out;
  EXPECT_EQ(GroupOf(hub.outbound() / "00010066.flo"), users.shared);
  ASSERT_EQ(c_mailer.Poll(hub.address), 0) << c_mailer.log();
  EXPECT_FALSE(fs::exists(hub.outbound() / "00010066.flo")) << hub_mailer.log();

  const auto receive = RunAsUser(c, "receive", users.bbs);
  ASSERT_EQ(receive.exit_code, 0) << receive.err;
  EXPECT_NE(receive.out.find("took the league table of 2026-12"), std::string::npos) << receive.out;
  EXPECT_NE(ReadFile(c.door() / "VARNLEAG.SCR").find("4242\t12-22-2026\tNight Owl\tTest Caller"),
            std::string::npos);
  for (const e2e::BinkdNode* mailer : {&hub_mailer, &b_mailer, &c_mailer}) {
    EXPECT_EQ(mailer->log().find("Permission denied"), std::string::npos) << mailer->log();
    const std::string kept = ReadFile(mailer->config().parent_path() / "binkd.log");
    EXPECT_EQ(kept.find("Permission denied"), std::string::npos) << kept;
  }
}

}  // namespace
