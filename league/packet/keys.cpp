/*
 * Makes, stores and reads the league's signing keys and wraps libsodium's signing, verifying and
 * hashing. A key pair is always derived from its 32-byte seed, so the seed is all that the secret
 * key file stores. Reading goes through ReadKeyFile, which checks the file before its text is
 * parsed, and writing through CreateExclusive, which never replaces a file. Buffers with the
 * secret file's text are overwritten once used, on the error paths too.
 */
#include "league/packet/keys.h"

#include <errno.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/trusted_files.h"
#include "platform/files/files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

constexpr std::string_view kPublicWord = "varnok-public-key ";
constexpr std::string_view kSecretWord = "varnok-secret-key ";
// A key file is a few lines; anything larger is not one.
constexpr size_t kMaxKeyFile = 4096;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value after `word` on the first line that starts with it.
std::optional<std::string> ValueAfter(std::string_view text, std::string_view word) {
  // Only the first matching line counts, even when its value turns out malformed. A line shorter
  // than the word simply compares unequal, so substr never starts past its end.
  for (const std::string& line : common::SplitLines(text)) {
    if (line.compare(0, word.size(), word) == 0) return common::Trim(line.substr(word.size()));
  }
  return std::nullopt;
}

std::string Comment(std::string_view about) {
  return "# " + common::WithoutTerminalControls(about) + "\n";
}

// A key file's bytes: at most kMaxKeyFile of them, through no link, of a plain file
// that a trusted user owns and nobody else may write (trusted_files.h).
std::string ReadKeyFile(const fs::path& path, platform::FileFacts& facts) {
  platform::PlainFile file;
  try {
    file = platform::ReadPlainFile(path, kMaxKeyFile);
  } catch (const platform::PlainFileError& e) {
    switch (e.problem()) {
      case platform::PlainFileProblem::kTooLarge:
        throw Failure("the key file " + path.string() + " is too large");
      case platform::PlainFileProblem::kLink:
      case platform::PlainFileProblem::kNotPlain:
        throw Failure("the key file " + std::string(e.what()) + ": a key file is a plain file");
      default:
        throw Failure(std::string("the key file: ") + e.what());
    }
  }
  facts = file.facts;
  try {
    CheckTrusted(path, facts, "the key file");
  } catch (...) {
    // The text may hold a secret seed, so it is wiped before the exception leaves. sodium_memzero
    // is used because a compiler may drop a plain memset on memory that is not read again.
    sodium_memzero(file.bytes.data(), file.bytes.size());
    throw;
  }
  // A plain return of a member would copy the string and leave a second buffer with the key's text
  // that no caller could wipe.
  return std::move(file.bytes);
}

// Creates `path` with `bytes`, mode `mode`; never over an existing file.
void CreateExclusive(const fs::path& path, std::string_view bytes, mode_t mode) {
  // O_EXCL makes the check for an existing file and the creation one step, so a file that appears
  // at the last moment is not overwritten either.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    const int saved = errno;
    if (saved == EEXIST)
      throw Failure(path.string() + " exists already: a key is never replaced; remove it first");
    throw Failure("cannot create " + path.string() + ": " + std::strerror(saved));
  }
  // Made by root by hand in the BBS user's door directory (varnok-setup, keygen), the key
  // is that user's, whose varnleague signs with it; then the mode is the one asked for,
  // whatever the umask took away or left.
  platform::GiveNewFileToTheDirectorysOwner(fd, path.parent_path());
  bool ok = fchmod(fd, mode) == 0;
  size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. An
  // interrupted call is tried again; any other error, or no progress, ends it.
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    if (n > 0) done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // close comes first in the expression so that it runs even after a failed write; its own result
  // counts as well, since some file systems report a write error only then.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    const int saved = errno;
    // A partial file left here would make the next attempt fail as "exists already".
    unlink(path.c_str());
    throw Failure("cannot write " + path.string() + ": " + std::strerror(saved));
  }
}

}  // namespace

void InitSodium() {
  // sodium_init gives 1 when the library is already running, so only a negative result is an error
  // and every function here may call this first.
  if (sodium_init() < 0) throw Failure("the signature library (libsodium) cannot start");
}

KeyPair KeyPairFromSeed(const std::array<uint8_t, 32>& seed) {
  InitSodium();
  KeyPair keys;
  keys.seed = seed;
  // The same seed gives the same pair each time, which lets ReadSecretKeyFile rebuild the public
  // key and libsodium's 64-byte secret from the file's one line.
  crypto_sign_seed_keypair(keys.public_key.bytes.data(), keys.secret.data(), seed.data());
  return keys;
}

KeyPair GenerateKeyPair() {
  InitSodium();
  std::array<uint8_t, 32> seed{};
  randombytes_buf(seed.data(), seed.size());
  KeyPair keys = KeyPairFromSeed(seed);
  sodium_memzero(seed.data(), seed.size());
  return keys;
}

SignatureBytes Sign(std::string_view message, const KeyPair& keys) {
  InitSodium();
  SignatureBytes signature{};
  // The length output is left null because an Ed25519 signature is always 64 bytes, the size of
  // SignatureBytes.
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       keys.secret.data());
  return signature;
}

bool Verify(std::string_view message, const SignatureBytes& signature, const PublicKey& key) {
  InitSodium();
  // libsodium returns 0 for a signature that holds and -1 for one that does not, hence the
  // comparison.
  return crypto_sign_verify_detached(signature.data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.bytes.data()) == 0;
}

std::string ContentDigest(std::string_view bytes) {
  InitSodium();
  std::array<uint8_t, 32> digest{};
  // No key is passed, so the digest depends on the bytes alone and comes out the same on every
  // board.
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  return Hex(digest);
}

std::string Hex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    // High half first: the byte 59 gives 59 >> 4 = 3 and 59 & 15 = 11, so "3b".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

template <size_t N>
std::optional<std::array<uint8_t, N>> FromHex(std::string_view text) {
  // The exact length is checked first, which keeps both indexes below within the text and refuses
  // odd or trailing digits.
  if (text.size() != 2 * N) return std::nullopt;
  std::array<uint8_t, N> bytes{};
  for (size_t i = 0; i < N; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The reverse of Hex: '3' and 'b' give 3 * 16 + 11 = 59.
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return bytes;
}

// The template's body is in this source file, so other sources can link only against the sizes
// instantiated here; a new size needs its own line.
template std::optional<std::array<uint8_t, 32>> FromHex<32>(std::string_view);
template std::optional<std::array<uint8_t, 64>> FromHex<64>(std::string_view);

std::string PublicKeyFileText(const PublicKey& key, std::string_view about) {
  return Comment(about) + std::string(kPublicWord) + Hex(key.bytes) + "\n";
}

std::string SecretKeyFileText(const KeyPair& keys, std::string_view about) {
  return Comment(about) + "# Keep it private: give it to nobody, the hub included.\n" +
         std::string(kSecretWord) + Hex(keys.seed) + "\n";
}

std::optional<PublicKey> ParsePublicKeyFile(std::string_view text) {
  const auto value = ValueAfter(text, kPublicWord);
  if (!value) return std::nullopt;
  const auto bytes = FromHex<32>(*value);
  if (!bytes) return std::nullopt;
  return PublicKey{*bytes};
}

std::optional<std::array<uint8_t, 32>> ParseSecretKeyFile(std::string_view text) {
  const auto value = ValueAfter(text, kSecretWord);
  if (!value) return std::nullopt;
  return FromHex<32>(*value);
}

PublicKey ReadPublicKeyFile(const fs::path& path) {
  platform::FileFacts facts;
  // The facts go unused here: unlike a secret key, a public one may be readable by everybody.
  const auto key = ParsePublicKeyFile(ReadKeyFile(path, facts));
  if (!key)
    throw Failure(path.string() + " holds no public key (a line \"" + std::string(kPublicWord) +
                  "<64 hex digits>\")");
  return *key;
}

KeyPair ReadSecretKeyFile(const fs::path& path) {
  platform::FileFacts facts;
  std::string text = ReadKeyFile(path, facts);
  // Either read bit is enough to refuse: 0640 fails on the group's, 0600 passes. The mode comes
  // from the same read as the text.
  if ((facts.mode & (S_IRGRP | S_IROTH)) != 0) {
    sodium_memzero(text.data(), text.size());
    char mode[8];
    // The mask drops the file type bits, leaving at most four octal digits, which fit the buffer
    // with the closing zero.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(facts.mode & 07777));
    throw Failure("the secret key " + path.string() + " may be read by others (mode " + mode +
                  "): chmod 600 it");
  }
  auto seed = ParseSecretKeyFile(text);
  // Wiped before the seed is looked at, so a file without a valid key line leaves no text behind
  // either.
  sodium_memzero(text.data(), text.size());
  if (!seed) throw Failure(path.string() + " holds no secret key");
  KeyPair keys = KeyPairFromSeed(*seed);
  sodium_memzero(seed->data(), seed->size());
  return keys;
}

void WriteKeyFiles(const fs::path& secret_path, const fs::path& public_path, const KeyPair& keys,
                   std::string_view about) {
  struct stat st {};
  // Looked at before the secret file is made, so that the usual conflict leaves nothing to undo.
  // lstat does not follow links, so even a link that leads nowhere counts as existing.
  if (lstat(public_path.c_str(), &st) == 0)
    throw Failure(public_path.string() +
                  " exists already: a key is never replaced; remove it "
                  "first");
  std::string secret = SecretKeyFileText(keys, about);
  try {
    CreateExclusive(secret_path, secret, 0600);
  } catch (...) {
    sodium_memzero(secret.data(), secret.size());
    throw;
  }
  sodium_memzero(secret.data(), secret.size());
  try {
    CreateExclusive(public_path, PublicKeyFileText(keys.public_key, about), 0644);
  } catch (...) {
    unlink(secret_path.c_str());  // both or neither
    throw;
  }
}

}  // namespace league
