#include "dropfile/alias.h"

namespace dropfile {

int AliasLine(int kind) {
  switch (static_cast<DropFileKind>(kind)) {
    case DropFileKind::Door32Sys:
      return 7;
    case DropFileKind::DoorSys:
      return 36;
    case DropFileKind::ChainTxt:
      return 2;
    default:
      return 0;
  }
}

void ReadAlias(CallerRecord& record, const DropLines& lines) {
  if (const int line = AliasLine(record.dropfile_kind); line > 0) record.alias = lines[line];
}

}  // namespace dropfile
