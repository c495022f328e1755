#pragma once
// The caller's alias (handle), on the drop files that carry one beside the real name:
// DOOR32.SYS line 7, DOOR.SYS line 36 (also for the USERINFO.DAT beside it), CHAIN.TXT
// line 2. The door takes it for the caller's name when the sysop asks for it (ALIAS).
#include "dropfile/caller_record.h"
#include "dropfile/line_reading.h"

namespace dropfile {

// The line of a text drop file of `kind` that holds the alias; 0 for a kind without one.
int AliasLine(int kind);

// Sets record.alias from `lines` when the record's kind has an alias line; leaves it as
// it is otherwise (the USERINFO.DAT half keeps what its DOOR.SYS gave).
void ReadAlias(CallerRecord& record, const DropLines& lines);

}  // namespace dropfile
