/*
 * Tells from a drop file's path which kind it is, and fills in a path pattern for one node. Kinds
 * are recognised by the end of the path in any case of letters, while the node code is matched
 * exactly, so %n stays as it is. The functions work on text alone and never look at the disk.
 */
#include "setup/node_paths.h"

#include "common/text.h"

namespace setup {

namespace {

constexpr std::string_view kNodeCode = "%N";

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Inserted text is not scanned again. Near the end substr gives fewer characters, so a lone % is
// copied as it stands.
std::string ReplaceNodeCode(std::string_view text, std::string_view by) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text.substr(at, kNodeCode.size()) == kNodeCode) {
      out += by;
      at += kNodeCode.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace

std::optional<DropKind> DropKindOf(std::string_view path) {
  // The door upper-cases the path before these tests.
  const std::string upper = common::ToUpper(path);
  // Both views point into `upper`, which must outlive them.
  const std::string_view u = upper;
  // Twelve characters are just DORINFO1.DEF, so a directory named DORINFO further up does not
  // count.
  const std::string_view last12 = u.size() > 12 ? u.substr(u.size() - 12) : u;
  // These tests look at endings, not whole names: MYDOOR.SYS counts as DOOR.SYS. kOther is a name
  // known here without a kind of its own; nullopt means that nothing matched.
  if (EndsWith(u, "PCBOARD.SYS") || EndsWith(u, "USERS.SYS")) return DropKind::kOther;
  if (EndsWith(u, "DOOR.SYS")) return DropKind::kDoorSys;
  if (EndsWith(u, "CALLINFO.BBS") || EndsWith(u, "CHAIN.TXT")) return DropKind::kOther;
  if (last12.find("DORINFO") != std::string_view::npos) return DropKind::kDorinfoDef;
  if (EndsWith(u, "SFDOORS.DAT") || EndsWith(u, "USERINFO.DAT")) return DropKind::kOther;
  if (EndsWith(u, "GTUSER.BBS")) return DropKind::kGtuserBbs;
  if (EndsWith(u, "TRIBBS.SYS")) return DropKind::kOther;
  if (EndsWith(u, "DOOR32.SYS")) return DropKind::kDoor32Sys;
  return std::nullopt;
}

std::string_view DropKindName(DropKind kind) {
  switch (kind) {
    case DropKind::kDoor32Sys:
      return "DOOR32.SYS";
    case DropKind::kDoorSys:
      return "DOOR.SYS";
    case DropKind::kDorinfoDef:
      return "DORINFOx.DEF";
    case DropKind::kGtuserBbs:
      return "GTUSER.BBS";
    case DropKind::kOther:
      break;
  }
  return "another drop file";
}

std::optional<char> DorinfoNodeCharacter(int node) {
  if (node >= 1 && node <= 9) return static_cast<char>('0' + node);
  if (node == 10) return '0';
  // Node 11 gives 'a' and node 36 gives 'z', the last character there is.
  if (node >= 11 && node <= 36) return static_cast<char>('a' + (node - 11));
  return std::nullopt;
}

std::optional<std::string> DropFileForNode(std::string_view pattern, int node) {
  const size_t slash = pattern.find_last_of("/\\");
  const size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view directory = pattern.substr(0, name_at);
  const std::string_view name = pattern.substr(name_at);
  const std::string number = std::to_string(node);
  std::string out = ReplaceNodeCode(directory, number);
  const bool dorinfo = common::ToUpper(name).find("DORINFO") != std::string::npos;
  // Only the file name is limited to one character; the directory takes the whole number. For node
  // 12, /bbs/%N/DORINFO%N.DEF becomes /bbs/12/DORINFOb.DEF. Node 37 has no character and yields
  // nullopt, but only if the name holds the code.
  if (dorinfo && name.find(kNodeCode) != std::string_view::npos) {
    const auto character = DorinfoNodeCharacter(node);
    if (!character) return std::nullopt;
    return out + ReplaceNodeCode(name, std::string(1, *character));
  }
  return out + ReplaceNodeCode(name, number);
}

bool NamesChainTxt(std::string_view path) {
  return EndsWith(common::ToUpper(path), "CHAIN.TXT");
}

bool HasNodeCode(std::string_view pattern) {
  return pattern.find(kNodeCode) != std::string_view::npos;
}

}  // namespace setup
