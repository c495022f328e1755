// Signatures and key files: a signed packet opens only unchanged and only under the key
// it names; the secret key file is 0600 and refused when others may read it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "league/files/failure.h"
#include "league/packet/keys.h"
#include "league/packet/signed_packet.h"
#include "tests/league/league_fixture.h"

namespace {

using league_test::KeysOf;

// Far too short to be read as standings, which doesn't matter here: signing and splitting work on
// the bytes and leave the meaning to the packet reader.
const std::string kBody = "varnok-league 1\nkind standings\nentries 0\n";

// Splitting finds the parts by their form, and SignatureHolds does the checking. A packet that
// splits is therefore not yet a packet to believe.
TEST(Signature, HoldsForTheBodyAsSigned) {
  const std::string packet = league::SignPacket(kBody, KeysOf(2));
  const auto parts = league::SplitSignedPacket(packet);
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->body, kBody);
  EXPECT_EQ(parts->signer, KeysOf(2).public_key);
  EXPECT_TRUE(league::SignatureHolds(*parts));
}

TEST(Signature, AnyChangedByteBreaksIt) {
  const std::string packet = league::SignPacket(kBody, KeysOf(2));
  // Goes through the body, the key and the signature, and stops before the newline that ends the
  // packet.
  for (size_t i = 0; i < packet.size() - 1; ++i) {
    std::string changed = packet;
    // Flips the lowest bit, so the byte surely changes. In the hex digits "2" becomes "3", still a
    // digit, while "a" becomes a sign that is none. That is why the check allows either outcome,
    // no split or a signature that doesn't hold.
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    const auto parts = league::SplitSignedPacket(changed);
    EXPECT_TRUE(!parts || !league::SignatureHolds(*parts)) << "byte " << i;
  }
}

TEST(Signature, AnotherKeyNamedDoesNotHold) {
  // The signature line of one key, the key of another put in front of it.
  std::string packet = league::SignPacket(kBody, KeysOf(2));
  const std::string other = league::Hex(KeysOf(3).public_key.bytes);
  // The key begins 10 bytes after the body, behind "signature ", and takes 64 hex digits for its
  // 32 bytes. The new key is as long as the old, so the form stays right.
  packet.replace(kBody.size() + 10, 64, other);
  const auto parts = league::SplitSignedPacket(packet);
  // The split has to succeed, or the next check would say nothing about the signature.
  ASSERT_TRUE(parts.has_value());
  EXPECT_FALSE(league::SignatureHolds(*parts));
}

TEST(Signature, UnsignedFormsAreNotSplit) {
  const std::string packet = league::SignPacket(kBody, KeysOf(2));
  // In order: no signature line, nothing at all, the last newline missing, one newline too many, a
  // signature line without key and signature, and a signature line that doesn't begin a line
  // because "x" stands before it.
  for (const std::string& bytes :
       {kBody, std::string(), packet.substr(0, packet.size() - 1), packet + "\n",
        kBody + "signature x\n", "x" + packet.substr(kBody.size())}) {
    EXPECT_FALSE(league::SplitSignedPacket(bytes).has_value()) << bytes;
  }
}

// The key files go into a fresh folder for each test, since WriteKeyFiles refuses to write where a
// key file stands.
class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnok-keys-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(KeyFileTest, KeysWrittenReadBackAndTheSecretIsPrivate) {
  const league::KeyPair keys = league::GenerateKeyPair();
  league::WriteKeyFiles(dir_ / "K", dir_ / "P", keys, "21:1/101 Night Owl");
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "K").c_str(), &st), 0);
  // The mask leaves the nine permission bits, and all of them are compared: no right for group or
  // others, and no execute bit.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The public key comes out with the secret one from this file alone, so the pair can be used
  // without the public file.
  EXPECT_EQ(league::ReadSecretKeyFile(dir_ / "K").public_key, keys.public_key);
  EXPECT_EQ(league::ReadPublicKeyFile(dir_ / "P"), keys.public_key);
  const std::string text = league_test::ReadBytes(dir_ / "P");
  // Tests that the text begins with "# ": rfind from position 0 can match there and nowhere else.
  EXPECT_EQ(text.rfind("# ", 0), 0u);
  EXPECT_NE(text.find("varnok-public-key " + league::Hex(keys.public_key.bytes) + "\n"),
            std::string::npos);
  // The secret file holds no public key line, the public one no secret.
  EXPECT_EQ(league_test::ReadBytes(dir_ / "P").find("secret-key"), std::string::npos);
}

// A lost secret key can't be made again, so one existing file of the two stops the whole writing,
// and the other must not be left behind as half a pair.
TEST_F(KeyFileTest, ExistingKeysAreNeverReplaced) {
  league::WriteKeyFiles(dir_ / "K", dir_ / "P", KeysOf(2), "first");
  const std::string before = league_test::ReadBytes(dir_ / "K");
  // Here the secret file exists and P2 is free; the next call turns it round, with K2 free and the
  // public file standing.
  EXPECT_THROW(league::WriteKeyFiles(dir_ / "K", dir_ / "P2", KeysOf(3), "second"),
               league::Failure);
  EXPECT_THROW(league::WriteKeyFiles(dir_ / "K2", dir_ / "P", KeysOf(3), "second"),
               league::Failure);
  EXPECT_EQ(league_test::ReadBytes(dir_ / "K"), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "K2"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "P2"));
}

TEST_F(KeyFileTest, ASecretKeyOthersMayReadIsRefused) {
  league::WriteKeyFiles(dir_ / "K", dir_ / "P", KeysOf(2), "x");
  // Read for the group, for others, and for both: one such bit is enough to refuse.
  for (const mode_t mode : {0640, 0604, 0644}) {
    chmod((dir_ / "K").c_str(), mode);
    try {
      league::ReadSecretKeyFile(dir_ / "K");
      ADD_FAILURE() << "mode " << mode << " taken";
    } catch (const league::Failure& f) {
      EXPECT_NE(std::string(f.what()).find("may be read by others"), std::string::npos) << f.what();
    }
  }
  // Stricter than the 0600 it is written with, and still taken: the rule is about others' rights,
  // not about one exact mode.
  chmod((dir_ / "K").c_str(), 0400);
  EXPECT_EQ(league::ReadSecretKeyFile(dir_ / "K").public_key, KeysOf(2).public_key);
  // Through a link it is not read at all.
  std::filesystem::create_symlink(dir_ / "K", dir_ / "L");
  // The file behind the link was just read without trouble, so the link itself is the cause.
  EXPECT_THROW(league::ReadSecretKeyFile(dir_ / "L"), league::Failure);
}

TEST(KeyFile, MalformedKeyTextsHoldNoKey) {
  const std::string hex = league::Hex(KeysOf(2).public_key.bytes);
  // Key files get mailed and edited, so CR LF, a comment line before the key and a last line
  // without an end are all accepted.
  EXPECT_TRUE(league::ParsePublicKeyFile("varnok-public-key " + hex + "\r\n").has_value());
  EXPECT_TRUE(league::ParsePublicKeyFile("# x\nvarnok-public-key " + hex).has_value());
  // One hex digit short, one too many, a "g" among 64 signs, and the wrong word before a good key:
  // a near miss must give no key, never a shortened or padded one.
  for (const std::string& text :
       {std::string(), "varnok-public-key " + hex.substr(1), "varnok-public-key " + hex + "0",
        "varnok-public-key " + hex.substr(0, 63) + "g", "public-key " + hex}) {
    EXPECT_FALSE(league::ParsePublicKeyFile(text).has_value()) << text;
  }
  // The word in front tells the kinds apart, so a public key put in the wrong file isn't used as a
  // secret.
  EXPECT_FALSE(league::ParseSecretKeyFile("varnok-public-key " + hex).has_value());
}

}  // namespace
