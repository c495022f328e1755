// varnok-setup's league options: what it takes and refuses, VARNLEAG.CFG and the key pair
// it makes (and keeps on a second run), a differing VARNLEAG.CFG kept without --force, and
// what it prints for a member and for the hub.
#include "setup/league_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "league/files/config.h"
#include "league/packet/keys.h"
#include "setup/run_setup.h"
#include "setup/setup_error.h"
#include "support/door_process.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using Words = std::vector<std::string>;

// A complete set that is accepted, for a member: the address differs from the hub's. The tests
// copy it and change one value, so a refusal can only come from that value.
const std::map<std::string, std::string> kMember = {{"--league", "Pyramid League"},
                                                    {"--address", "21:1/101"},
                                                    {"--board", "Night Owl"},
                                                    {"--hub", "21:1/100"},
                                                    {"--outbound", "/var/spool/ftn/outb"},
                                                    {"--inbound", "/var/spool/ftn/inb"}};

TEST(LeagueOptions, TakenTogetherOrNotAtAll) {
  // Without any league option the result is empty rather than an error, so a door outside a league
  // is set up as usual.
  EXPECT_FALSE(setup::ParseLeagueOptions({{"--bbs", "other"}}));
  const auto options = setup::ParseLeagueOptions(kMember);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->league, "Pyramid League");
  EXPECT_EQ(league::AddressText(options->address), "21:1/101");
  EXPECT_EQ(options->board, "Night Owl");
  EXPECT_FALSE(options->IsHub());
  auto hub = kMember;
  hub["--address"] = "21:1/100";
  // No option says which board is the hub. It is the one whose own address equals the --hub
  // address.
  EXPECT_TRUE(setup::ParseLeagueOptions(hub)->IsHub());
  // Names in the sysop's UTF-8 become the door's code page 437.
  auto accented = kMember;
  // The two bytes c3 a9 are é, which is the single byte 82 in code page 437.
  accented["--board"] = "Caf\xc3\xa9";
  EXPECT_EQ(setup::ParseLeagueOptions(accented)->board, "Caf\x82");
}

struct Refusal {
  const char* option;
  const char* value;  // nullptr: the option left out
  const char* says;
};

class LeagueRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(LeagueRefusals, OneLineSaysWhy) {
  // Each case starts from the full set, so exactly one option is changed or left out.
  auto values = kMember;
  if (GetParam().value)
    values[GetParam().option] = GetParam().value;
  else
    values.erase(GetParam().option);
  try {
    setup::ParseLeagueOptions(values);
    ADD_FAILURE() << "taken";
  } catch (const setup::SetupError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().says), std::string::npos) << e.what();
    // The message must fit on one line, so even a value with a control character in it may not
    // bring a line break along.
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
  }
}

// The name cases lie just past their limits: the league name has 42 characters against 40, and the
// board name 24 against 20. The last case names the outbound folder again with a slash at its end,
// which must still count as the same folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeagueRefusals,
    ::testing::Values(
        Refusal{"--inbound", nullptr, "--league needs the other league options too: --inbound"},
        Refusal{"--address", "21:1", "--address 21:1 is no FTN address"},
        Refusal{"--hub", "21:1/100@fidonet", "--hub 21:1/100@fidonet is no FTN address"},
        Refusal{"--league", "A League Whose Name Is Far Too Long For It", "longer than 40"},
        Refusal{"--board", "Night Owl Bulletin Board", "longer than 20"},
        Refusal{"--board", "Night\x1b[2JOwl", "control character"},
        Refusal{"--outbound", "var/spool/ftn/outb", "must be a full path"},
        Refusal{"--outbound", "C:\\FTN\\OUTB", "must be a full path, from /"},
        Refusal{"--inbound", "/var/spool/ftn/in\tb", "control character"},
        Refusal{"--inbound", "/var/spool/my ftn/inb", "may hold no blank"},
        Refusal{"--inbound", "/var/spool/ftn/outb/", "one folder"}));

class LeagueSetupRun : public ::testing::Test {
 protected:
  // The context stands in for the installed programs, the current directory and the date, so the
  // printed text doesn't depend on the machine. The program folder shows up in the printed command
  // lines, while the share folder is a real one with a VARN.ANS in it.
  void SetUp() override {
    fs::create_directories(root_.path() / "share");
    root_.Write("share/VARN.ANS", "How to play\r\n");
    context_.paths.bin = "/usr/bin";
    context_.paths.share = root_.path() / "share";
    context_.current_directory = root_.path();
    context_.today = "12-22-2026";
  }
  // SetUp does not make this directory. A first run makes it itself, and the tests that need
  // something in it beforehand create it.
  fs::path Door() const { return root_.path() / "door"; }
  // The door directory comes last, after all the options. Passing the hub's address instead of the
  // default turns the same command line into the hub's.
  Words Member(const std::string& address = "21:1/101") const {
    return {"--bbs",        "other",
            "--nodes",      "1",
            "--drop-file",  "/bbs/DOOR.SYS",
            "--bbs-name",   "Night Owl BBS",
            "--sysop",      "Jane Doe",
            "--league",     "Pyramid League",
            "--address",    address,
            "--board",      "Night Owl",
            "--hub",        "21:1/100",
            "--outbound",   "/var/spool/ftn/outb",
            "--inbound",    "/var/spool/ftn/inb",
            Door().string()};
  }
  int Run(const Words& words) {
    // Both streams are emptied first, so after a second run the checks see only what that run
    // printed.
    out_.str("");
    err_.str("");
    return setup::RunSetup(words, context_, out_, err_);
  }
  std::string Read(const std::string& name) const { return root_.Read("door/" + name); }
  std::string PublicKeyHex() const {
    const auto key = league::ParsePublicKeyFile(Read("VARNLEAG.PUB"));
    // A missing or unreadable key gives an empty text, which can't equal the hex of a real key
    // when the two files of the pair are compared.
    return key ? league::Hex(key->bytes) : "";
  }

  TempDir root_{"varnok-league-setup"};
  setup::RunContext context_;
  std::ostringstream out_, err_;
};

TEST_F(LeagueSetupRun, AMemberGetsItsConfigurationKeysAndNextSteps) {
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  const std::string out = out_.str();
  EXPECT_NE(out.find("made: VARN.ANS VARN.USR VARN1.CFG VARNLEAG.CFG VARNLEAG.KEY VARNLEAG.PUB\n"),
            std::string::npos)
      << out;
  // varnleague reads what varnok-setup wrote.
  const league::LeagueConfig config = league::ParseConfig(Read("VARNLEAG.CFG"));
  // The file is checked through the league's own parser rather than as text, so the two programs
  // have to agree on its format.
  EXPECT_EQ(config.league, "Pyramid League");
  EXPECT_EQ(league::AddressText(config.address), "21:1/101");
  EXPECT_EQ(config.board, "Night Owl");
  EXPECT_EQ(league::AddressText(config.hub), "21:1/100");
  EXPECT_EQ(config.outbound, "/var/spool/ftn/outb");
  EXPECT_EQ(config.inbound, "/var/spool/ftn/inb");
  EXPECT_EQ(config.flavour, league::Flavour::kNormal);
  struct stat st {};
  ASSERT_EQ(stat((Door() / "VARNLEAG.KEY").c_str(), &st), 0);
  // Only the owner may read or write the secret key, as whoever can read it can sign as this
  // board.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const league::KeyPair keys = league::ReadSecretKeyFile(Door() / "VARNLEAG.KEY");
  // The public key worked out from the secret file must be the one in VARNLEAG.PUB. The hub is
  // sent the latter, and would otherwise check signatures against the wrong key. The run stops
  // here on a mismatch, since the lines below are built from that key.
  ASSERT_EQ(league::Hex(keys.public_key.bytes), PublicKeyHex());

  // The plain literals are wrapped in std::string because all elements of the braced list must
  // have one type for the loop to deduce it. In the crontab line, && keeps everything from running
  // outside the door directory, while the semicolons inside the braces let receive run even if
  // send or the mailer fails.
  for (const std::string& line :
       {"Send the hub's sysop this board's line of the hub's members file:\n  21:1/101 " +
            PublicKeyHex() + "\n",
        "  " + (Door() / "VARNHUB.PUB").string() + "\n",
        std::string("  domain fidonet /var/spool/ftn/outb 21\n  address 21:1/101@fidonet\n"
                    "  sysname \"Night Owl BBS\"\n  sysop \"Jane Doe\"\n"),
        std::string("  inbound /var/spool/ftn/inb\n  inbound-nonsecure /var/spool/ftn/insecure\n"
                    "  send-if-pwd\n  node 21:1/100@fidonet HUB.HOST.NAME PASSWORD\n"),
        "  0 * * * *  cd " + Door().string() +
            " && { /usr/bin/varnleague send; /usr/sbin/binkd -p -P 21:1/100 "
            "/etc/binkd/binkd.cfg; /usr/bin/varnleague receive; }\n",
        "varnleague@$(systemd-escape --path " + Door().string() + ").timer\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nnot in\n" << out;

  // Again: nothing is replaced, the key stays, and the same line is printed.
  const std::string key = PublicKeyHex();
  // Running the same command twice has to be harmless. A new key pair here would make the line
  // already sent to the hub's sysop useless.
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  EXPECT_NE(out_.str().find("there already, unchanged: VARN1.CFG VARNLEAG.CFG"), std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("kept as they are: VARN.ANS VARN.USR VARNLEAG.KEY VARNLEAG.PUB"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(PublicKeyHex(), key);
  EXPECT_NE(out_.str().find("  21:1/101 " + key + "\n"), std::string::npos);
}

// Run by root in the BBS user's door directory, as a sysop does by hand: the key pair is
// that user's like every other file, so that the user's varnleague can sign with it.
TEST_F(LeagueSetupRun, RootMakesTheKeysTheDoorUsersToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files for another user";
  constexpr uid_t kBbsUser = 65534;
  fs::create_directories(Door());
  // The directory is handed over before the run, and its owner is the only hint of which user the
  // door belongs to: the command line is the same as in the other tests.
  ASSERT_EQ(chown(Door().c_str(), kBbsUser, kBbsUser), 0);
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  for (const char* name : {"VARNLEAG.CFG", "VARNLEAG.KEY", "VARNLEAG.PUB"}) {
    struct stat st {};
    ASSERT_EQ(stat((Door() / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, kBbsUser) << name;
    EXPECT_EQ(st.st_gid, kBbsUser) << name;
  }
  struct stat key {};
  ASSERT_EQ(stat((Door() / "VARNLEAG.KEY").c_str(), &key), 0);
  // The mode and the owner matter together. With 0600 and root as the owner, the door's user could
  // not open the key at all.
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  // With the ownership right, the output has no reason to mention files that belong to root.
  EXPECT_EQ(out_.str().find("belongs to root"), std::string::npos) << out_.str();
}

TEST_F(LeagueSetupRun, TheHubSaysWhereItsKeyGoes) {
  ASSERT_EQ(Run(Member("21:1/100")), 0) << err_.str();
  const std::string out = out_.str();
  // The hub's mail is on hold, where a member's is normal: the members call in and fetch it. The
  // node line printed further down fits this, with a dash where a member's has the hub's host
  // name.
  EXPECT_EQ(league::ParseConfig(Read("VARNLEAG.CFG")).flavour, league::Flavour::kHold);
  EXPECT_TRUE(league::ParseConfig(Read("VARNLEAG.CFG")).IsHub());
  // The hub must not be told to send itself a members line, which is the step printed for a
  // member.
  EXPECT_EQ(out.find("members file:\n  21:1/100"), std::string::npos) << out;
  // The hub's steps run the other way round: its public key goes out to the members, who keep it
  // as VARNHUB.PUB, and the members' keys are listed in its own file. Its crontab line has the
  // single command hub in place of send and receive.
  for (const std::string& line :
       {std::string("is its hub.\nSend every member's sysop the hub's public key, to keep as "
                    "VARNHUB.PUB"),
        "  " + (Door() / "VARNLEAG.PUB").string() + "\n",
        "and list the members in " + (Door() / "VARNLEAG.MEM").string(),
        std::string("  node ZONE:NET/NODE@fidonet - PASSWORD\n"),
        "  30 * * * *  cd " + Door().string() + " && /usr/bin/varnleague hub\n",
        "varnleague-hub@$(systemd-escape --path " + Door().string() + ").timer\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nnot in\n" << out;
}

TEST_F(LeagueSetupRun, ADifferingConfigurationIsKeptUnlessForced) {
  fs::create_directories(Door());
  // Found in any case, as varnleague finds it.
  root_.Write("door/varnleag.cfg", "League Other League\r\n");
  // Keeping a differing file is no failure: the run still ends with 0 and reports the file in its
  // output.
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  EXPECT_NE(out_.str().find("(--force replaces them):\n    VARNLEAG.CFG"), std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("The league: VARNLEAG.CFG differs from this run's league options"),
            std::string::npos);
  EXPECT_EQ(Read("varnleag.cfg"), "League Other League\r\n");
  // No keys are made either while the configuration belongs to another league.
  EXPECT_FALSE(fs::exists(Door() / "VARNLEAG.KEY"));
  // On a file system that tells case apart, a second file in capitals would leave two
  // configurations side by side, so its absence is checked as well.
  EXPECT_FALSE(fs::exists(Door() / "VARNLEAG.CFG"));

  Words forced = Member();
  // The option goes to the front because the last word has to stay the door directory.
  forced.insert(forced.begin(), "--force");
  ASSERT_EQ(Run(forced), 0) << err_.str();
  // The forced run writes to the name already there, in small letters, and only then are the keys
  // made.
  EXPECT_EQ(league::ParseConfig(Read("varnleag.cfg")).league, "Pyramid League");
  EXPECT_TRUE(fs::exists(Door() / "VARNLEAG.KEY"));
}

TEST_F(LeagueSetupRun, HalfAKeyPair) {
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  const std::string key = PublicKeyHex();
  // The public key is made again from the secret one.
  fs::remove(Door() / "VARNLEAG.PUB");
  ASSERT_EQ(Run(Member()), 0) << err_.str();
  // The same key has to come back, not just a valid one, since the hub already knows this board by
  // it.
  EXPECT_EQ(PublicKeyHex(), key);
  EXPECT_NE(out_.str().find("  21:1/101 " + key + "\n"), std::string::npos);
  // A public key without its secret one cannot sign: refused, nothing made in its place.
  fs::remove(Door() / "VARNLEAG.KEY");
  // The secret key can't be worked out from the public one, and a new pair would silently replace
  // the key the hub has on its list. So the run ends with 1 and leaves the public key as it was.
  EXPECT_EQ(Run(Member()), 1);
  EXPECT_NE(err_.str().find("VARNLEAG.PUB is there without its secret key VARNLEAG.KEY"),
            std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(Door() / "VARNLEAG.KEY"));
  EXPECT_EQ(PublicKeyHex(), key);
}

}  // namespace
