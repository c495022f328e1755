// The BSO outbound as binkd reads it, the busy flag, flow files, and VARNLEAG.CFG.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "league/files/config.h"
#include "league/files/failure.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "tests/league/league_fixture.h"

namespace {

namespace fs = std::filesystem;
using league_test::ReadBytes;
using league_test::WriteBytes;

struct StemCase {
  league::Address node;
  const char* stem;
};

TEST(Outbound, NodeNamesAsBinkdHasThem) {
  const StemCase cases[] = {
      {{21, 1, 100, 0}, "/ftn/outb/00010064"},
      {{21, 4095, 32767, 0}, "/ftn/outb/0fff7fff"},
      {{21, 1, 101, 3}, "/ftn/outb/00010065.pnt/00000003"},
      {{2, 5020, 52, 0}, "/ftn/outb.002/139c0034"},
      {{1000, 1, 2, 0}, "/ftn/outb.3e8/00010002"},
  };
  for (const StemCase& c : cases)
    EXPECT_EQ(league::NodeStem("/ftn/outb", 21, c.node), fs::path(c.stem)) << c.stem;
  EXPECT_EQ(league::NodeStem("/ftn/outb/", 21, {2, 1, 1, 0}), fs::path("/ftn/outb.002/00010001"));
  EXPECT_EQ(league::FlowExtension(league::Flavour::kNormal), ".flo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kCrash), ".clo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kHold), ".hlo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kDirect), ".dlo");
}

class OutboundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "varnok-bso-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(OutboundFiles, BusyFlagIsExclusiveAndGoesAway) {
  const fs::path stem = dir_ / "outb.002" / "00010064";  // the folder is made
  {
    auto flag = league::BusyFlag::TryTake(stem);
    ASSERT_TRUE(flag.has_value());
    EXPECT_TRUE(fs::exists(stem.string() + ".bsy"));
    EXPECT_NE(ReadBytes(stem.string() + ".bsy").find(std::to_string(getpid()) + " varnleague "),
              std::string::npos);
    EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());  // ours and alive: busy
  }
  EXPECT_FALSE(fs::exists(stem.string() + ".bsy"));
  // A live mailer's flag is left alone (binkd's holds its process id).
  WriteBytes(stem.string() + ".bsy", std::to_string(getpid()) + "\n");
  EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());
  WriteBytes(stem.string() + ".bsy", "");
  EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());
  EXPECT_TRUE(fs::exists(stem.string() + ".bsy"));
}

TEST_F(OutboundFiles, AStaleFlagOfOursIsTakenOver) {
  const fs::path stem = dir_ / "00010064";
  // Of a process that no longer runs (a child that has ended), on this boot.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string boot = common::Trim(ReadBytes("/proc/sys/kernel/random/boot_id"));
  WriteBytes(stem.string() + ".bsy", std::to_string(child) + " varnleague " + boot + "\n");
  EXPECT_TRUE(league::BusyFlag::TryTake(stem).has_value());
  // Of another boot: stale whatever process id it names (this one's, say).
  WriteBytes(stem.string() + ".bsy", std::to_string(getpid()) + " varnleague other-boot\n");
  EXPECT_TRUE(league::BusyFlag::TryTake(stem).has_value());
  EXPECT_FALSE(fs::exists(stem.string() + ".bsy"));
}

TEST_F(OutboundFiles, AFileIsListedOnce) {
  const fs::path flow = dir_ / "00010064.flo";
  WriteBytes(flow, "^/other/file.pkt");  // the mailer's last line has no end
  league::ListInFlowFile(flow, dir_ / "a.vls");
  league::ListInFlowFile(flow, dir_ / "a.vls");
  league::ListInFlowFile(flow, dir_ / "b.vlt");
  EXPECT_EQ(ReadBytes(flow), "^/other/file.pkt\n^" + (dir_ / "a.vls").string() + "\n^" +
                                 (dir_ / "b.vlt").string() + "\n");
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "b.vlt"));
  EXPECT_FALSE(league::FlowFileLists(flow, dir_ / "c.vlt"));
  // A line the mailer wrote another way ("#" truncate, no prefix) counts as listed.
  WriteBytes(flow, "#" + (dir_ / "a.vls").string() + "\r\n" + (dir_ / "c.vlt").string() + "\n");
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "a.vls"));
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "c.vlt"));
}

TEST_F(OutboundFiles, PutFilesAreWholeAndReplaceWhatStood) {
  WriteBytes(dir_ / "source", "the table");
  WriteBytes(dir_ / "target", "an older table");
  league::PutFileAs(dir_ / "source", dir_ / "target");
  EXPECT_EQ(ReadBytes(dir_ / "target"), "the table");
  league::PutBytesAs(dir_ / "other", "bytes", league::FileMode::kShared);
  EXPECT_EQ(ReadBytes(dir_ / "other"), "bytes");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);  // no temporary file left
}

TEST_F(OutboundFiles, OnlyThisLeaguesPacketsAreTaken) {
  const std::string tag = league::PacketTag("Pyramid League");
  EXPECT_EQ(tag.size(), 8u);
  EXPECT_NE(tag, league::PacketTag("Other League"));
  EXPECT_EQ(league::StandingsFileName("Pyramid League", {21, 1, 101, 0}, {2026, 12}),
            tag + "-21-1-101-202612.vls");
  for (const std::string& name :
       {tag + "-21-1-101-202612.vls", tag + "-21-1-101-202612.vls.1",
        common::ToUpper(tag + "-21-1-101-202612.vls"), tag + "-21-1-101.vlt",
        league::PacketTag("Other League") + "-21-1-101-202612.vls", tag + "-x.vls.tmp",
        "." + tag + "-x.vls.1.tmp", tag + "-a b.vls", std::string("x.pkt"),
        tag + "-21-1-101-202612.hr"})
    WriteBytes(dir_ / name, "x");
  std::vector<std::string> taken;
  for (const auto& p : league::ListInbound(dir_, "Pyramid League", league::kStandingsExtension))
    taken.push_back(p.filename().string());
  EXPECT_EQ(taken, (std::vector<std::string>{common::ToUpper(tag + "-21-1-101-202612.vls"),
                                             tag + "-21-1-101-202612.vls",
                                             tag + "-21-1-101-202612.vls.1"}));
}

TEST_F(OutboundFiles, InboundFilesAreReadWithinTheirBound) {
  WriteBytes(dir_ / "small", "12345");
  EXPECT_EQ(league::ReadBounded(dir_ / "small", 5), "12345");
  EXPECT_THROW(league::ReadBounded(dir_ / "small", 4), league::Refused);
  fs::create_symlink(dir_ / "small", dir_ / "link");
  EXPECT_THROW(league::ReadBounded(dir_ / "link", 100), league::Refused);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(league::ReadBounded(dir_ / "fifo", 100), league::Refused);  // never blocks
}

struct ConfigCase {
  const char* name;
  std::string text;
  const char* error;  // nullptr: taken
};

const std::string kGood =
    "League Pyramid League\nAddress 21:1/101\nBoard Night Owl\nHub 21:1/100\n"
    "Outbound /ftn/outb\nInbound /ftn/in\n";

TEST(Config, TheSettingsAndTheirDefaults) {
  const league::LeagueConfig c = league::ParseConfig(
      "; a comment\r\n# another\r\n\r\n  league   Pyramid League  \r\nADDRESS 21:1/101.0\r\n"
      "Board Night Owl\r\nHub 21:1/100\r\nOutbound /ftn/outb\r\nInbound /ftn/in\r\n"
      "Flavour hold\r\nMembers members.txt\r\nOutboundZone 2\r\n");
  EXPECT_EQ(c.league, "Pyramid League");
  EXPECT_EQ(c.address, (league::Address{21, 1, 101, 0}));
  EXPECT_EQ(c.board, "Night Owl");
  EXPECT_FALSE(c.IsHub());
  EXPECT_EQ(c.outbound, "/ftn/outb");
  EXPECT_EQ(c.flavour, league::Flavour::kHold);
  EXPECT_EQ(c.members, "members.txt");
  EXPECT_EQ(c.secret_key, "VARNLEAG.KEY");
  EXPECT_EQ(c.hub_key, "VARNHUB.PUB");
  EXPECT_EQ(c.outbound_zone, 2);
  EXPECT_EQ(league::ParseConfig(kGood).outbound_zone, 21);
}

// kGood with the line of `setting` made a comment (so that the lines keep their numbers),
// and `line` added as line 7.
std::string Instead(const std::string& setting, const std::string& line) {
  std::string text = kGood;
  text.insert(text.find(setting + " "), "# ");
  return text + line;
}

TEST(Config, BlanksAndTabsAroundAValueDoNotCount) {
  const league::LeagueConfig c =
      league::ParseConfig(Instead("Outbound", "\tOutbound\t\t/ftn/outb \t\r\n"));
  EXPECT_EQ(c.outbound, "/ftn/outb");
}

TEST(Config, WhatItCannotTakeIsNamed) {
  const ConfigCase cases[] = {
      {"NoLeague", kGood.substr(kGood.find('\n') + 1), "lacks the setting League"},
      {"BadAddress", Instead("Address", "Address 21/101\n"),
       "line 7: \"21/101\" is no FTN address"},
      {"LongBoard", Instead("Board", "Board " + std::string(21, 'b') + "\n"),
       "longer than 20 bytes"},
      {"Unknown", kGood + "Colour red\n", "unknown setting \"Colour\""},
      {"NoValue", kGood + "Flavour\n", "has no value"},
      {"BadFlavour", kGood + "Flavour urgent\n", "normal, crash, hold or direct"},
      {"ControlByte", kGood + "Board Night\x1bOwl\n", "control character"},
      {"EscInOutbound", Instead("Outbound", "Outbound /ftn/\x1b[2Joutb\n"),
       "line 7: the value of Outbound holds a control character"},
      {"CrInOutbound", Instead("Outbound", "Outbound /ftn/outb\r^/door/VARNLEAG.KEY\n"),
       "line 7: the value of Outbound holds a control character"},
      {"TabInsideBoard", Instead("Board", "Board Night\tOwl\n"), "control character"},
      {"C1InUtf8InBoard", Instead("Board", "Board Night\xc2\x9bOwl\n"), "control character"},
      {"C1InUtf8InLeague",
       Instead("League",
               "League Pyramid\xc2\x9b"
               "2J\n"),
       "control character"},
      {"AddressTwice", kGood + "Address 21:1/102\n",
       "line 7: Address is given twice (first on line 2)"},
      {"HubTwice", kGood + "HUB 21:1/102\n", "line 7: HUB is given twice (first on line 4)"},
      {"LeagueTwice", kGood + "League Other League\n",
       "line 7: League is given twice (first on line 1)"},
      {"FlavourTwice", kGood + "Flavour hold\nflavor crash\n",
       "line 8: flavor is given twice (first on line 7)"},
  };
  for (const ConfigCase& c : cases) {
    try {
      league::ParseConfig(c.text);
      ADD_FAILURE() << c.name << " taken";
    } catch (const league::Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.error), std::string::npos)
          << c.name << ": " << f.what();
    }
  }
}

}  // namespace
