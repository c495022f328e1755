/*
 * Reads the list of member boards into a map from address to public key. ReadMembersFile fetches
 * the file, has its ownership facts checked and only then hands the text to ParseMembersFile. That
 * stops at the first line it cannot take, so a list counts whole or not at all.
 */
#include "league/hub/members.h"

#include <set>

#include "common/basic_error.h"
#include "common/text.h"
#include "league/files/failure.h"
#include "league/files/trusted_files.h"
#include "platform/files/plain_file.h"

namespace league {

namespace {

// A line per member: a megabyte is more than ten thousand of them.
constexpr size_t kMaxMembersFile = 1024 * 1024;

}  // namespace

MemberKeys ParseMembersFile(std::string_view text, std::string_view file_name) {
  MemberKeys members;
  // The map finds only a repeated address; this set finds one key given to two addresses.
  std::set<PublicKey> keys;
  const std::vector<std::string> lines = common::SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Trimmed before the tests below, so an indented "#" still starts a comment.
    const std::string line = common::Trim(lines[i]);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const auto fail = [&](const std::string& what) {
      throw Failure(std::string(file_name) + " line " + std::to_string(i + 1) + ": " + what);
    };
    const size_t blank = line.find_first_of(" \t");
    const auto address = ParseAddress(line.substr(0, blank));
    if (!address) fail("\"" + line.substr(0, blank) + "\" is no FTN address");
    // All that follows the first blank is the key, so a remark after it spoils the line. A line
    // with an address alone gives an empty key text, which meets the same check.
    const std::string key_text =
        blank == std::string::npos ? std::string() : common::Trim(line.substr(blank + 1));
    const auto key = FromHex<32>(key_text);
    if (!key) fail("the public key is not 64 hex digits");
    if (!members.emplace(*address, PublicKey{*key}).second)
      fail(AddressText(*address) + " stands twice");
    if (!keys.insert(PublicKey{*key}).second) fail("this key is another member's already");
  }
  return members;
}

MemberKeys ReadMembersFile(const std::filesystem::path& path) {
  platform::PlainFile file;
  try {
    file = platform::ReadPlainFile(path, kMaxMembersFile);
  } catch (const common::BasicError& e) {
    throw Failure(std::string("cannot read the members file: ") + e.what());
  }
  // Whose packets count: a file another user wrote would let them in.
  CheckTrusted(path, file.facts, "the members file");
  return ParseMembersFile(file.bytes, path.string());
}

}  // namespace league
