/*
 * Checks how a drop file is matched to a reader by its path, read into a CallerRecord and written
 * back, with the files held in memory. ReadDropFile stores the kind it chose in the record, and
 * WriteDropFile goes by that kind and not by the path, so a record must be read, or its kind set,
 * before it is written. Failures come back as a status with an error number, and a failed read
 * also gives a line code that tells the readers apart. The last test sends malformed contents
 * through reading and writing.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile::ReadOutcome;
using dropfile::WriteOutcome;
using dropfile_testing::kNow;

// Only the end of the path counts, and case does not. MYDOOR.SYS is therefore kind 3 like
// DOOR.SYS, while DOOR32.SYS does not end in DOOR.SYS and has its own kind, 11. With .BAK added
// nothing matches, which gives 0.
TEST(Dispatch, ReaderChoiceByTheEndOfThePath) {
  struct Case {
    const char* path;
    int kind;
  };
  for (const Case& c : {
           Case{"C:\\PCB\\PCBOARD.SYS", 1},
           Case{"C:\\PCB\\USERS.SYS", 2},
           Case{"C:\\BBS\\XUSERS.SYS", 2},
           Case{"C:\\BBS\\DOOR.SYS", 3},
           Case{"C:\\BBS\\MYDOOR.SYS", 3},
           Case{"/bbs/CALLINFO.BBS", 4},
           Case{"/bbs/CHAIN.TXT", 5},
           Case{"C:\\PCB\\DORINFO1.DEF", 6},
           Case{"C:\\PCB\\DORINFO.DEF", 6},
           Case{"/x/DORINFO3.DEF", 6},
           Case{"/bbs/SFDOORS.DAT", 7},
           Case{"/bbs/USERINFO.DAT", 8},
           Case{"/bbs/GTUSER.BBS", 9},
           Case{"/bbs/TRIBBS.SYS", 10},
           Case{"/bbs/node1/door.sys", 3},
           Case{"/sbbs/node1/DOOR32.SYS", 11},
           Case{"/max/node1/door32.sys", 11},
           Case{"C:\\BBS\\MYDOOR32.SYS", 11},
           Case{"/bbs/DOOR32.SYS.BAK", 0},
           Case{"/bbs/dorinfo1.def", 6},
           Case{"/bbs/DOOR.SYS.BAK", 0},
           Case{"/bbs/EXITINFO.BBS", 0},
           Case{"", 0},
       }) {
    EXPECT_EQ(dropfile::DropFileKindForPath(c.path), c.kind) << c.path;
  }
}

TEST(Dispatch, NoReaderIsAConfigurationError) {
  testing_support::MemoryDropFileIo io;
  dropfile::CallerRecord record;
  record.dropfile_path = "/bbs/EXITINFO.BBS";
  // The file exists, so the error can only come from its name having no reader and not from a
  // missing file.
  io.files[record.dropfile_path] = "x\r\n";
  EXPECT_EQ(dropfile::ReadDropFile(record, io, {}, kNow).status,
            ReadOutcome::Status::kConfigurationError);
  EXPECT_EQ(record.dropfile_kind, 0);
}

TEST(Dispatch, MissingDropFileGivesTheReadersLineCode) {
  struct Case {
    const char* path;
    int kind, line_code;
  };
  for (const Case& c : {Case{"/bbs/CALLINFO.BBS", 4, 20}, Case{"/bbs/DOOR.SYS", 3, 30},
                        Case{"/bbs/DORINFO1.DEF", 6, 40}, Case{"/bbs/GTUSER.BBS", 9, 45},
                        Case{"/bbs/TRIBBS.SYS", 10, 73}, Case{"/bbs/SFDOORS.DAT", 7, 120},
                        Case{"/bbs/CHAIN.TXT", 5, 130}, Case{"/bbs/DOOR32.SYS", 11, 35}}) {
    testing_support::MemoryDropFileIo io;
    // An unrelated file, so the store is not empty. The count of 1 below then shows that looking
    // for the missing drop file did not create an entry for it.
    io.files["/bbs/OTHER.SYS"] = "x\r\n";
    dropfile::CallerRecord record;
    record.dropfile_path = c.path;
    const ReadOutcome outcome = dropfile::ReadDropFile(record, io, {}, kNow);
    EXPECT_EQ(outcome.status, ReadOutcome::Status::kMissingFile) << c.path;
    // 53 is BASIC's number for "File not found".
    EXPECT_EQ(outcome.error_number, 53) << c.path;
    EXPECT_EQ(outcome.line_code, c.line_code) << c.path;
    // The kind is stored even when the read fails, so the record still tells which reader was
    // chosen.
    EXPECT_EQ(record.dropfile_kind, c.kind) << c.path;
    EXPECT_TRUE(io.writes.empty());
    EXPECT_EQ(io.files.size(), 1u);
  }
}

// A drop file that is there but cannot be read.
class UnreadableIo : public testing_support::MemoryDropFileIo {
 public:
  // Only Read is replaced. The file is still listed, so the failure comes from reading it and must
  // not be reported as a missing file.
  std::string Read(const std::string&, size_t) override {
    throw common::BasicError(common::error::kPermissionDenied);
  }
};

TEST(Dispatch, UnreadableDropFileGoesToTheErrorTrap) {
  UnreadableIo io;
  io.files["/bbs/DOOR.SYS"] = "COM1:\r\n";
  dropfile::CallerRecord record;
  record.dropfile_path = "/bbs/DOOR.SYS";
  const ReadOutcome outcome = dropfile::ReadDropFile(record, io, {}, kNow);
  EXPECT_EQ(outcome.status, ReadOutcome::Status::kErrorTrap);
  EXPECT_EQ(outcome.error_number, 70);
  // The same line code as for a missing DOOR.SYS; the status and the error number tell the two
  // cases apart.
  EXPECT_EQ(outcome.line_code, 30);
}

TEST(Dispatch, DosEndOfFileMarkEndsTheText) {
  const auto loaded = dropfile_testing::Load("/bbs/DORINFO1.DEF",
                                             "B\r\nS\r\nN\r\nCOM1\r\n2400 BAUD\r\n0\r\nAL\r\nX\r\n"
                                             "CITY\r\n1\r\n10\r\n20\r\n\x1a");
  ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk);
  EXPECT_EQ(loaded.record.carried.lines.at(13), "");
  EXPECT_EQ(loaded.record.minutes_allowed, 20);
}

TEST(Dispatch, KindOutsideTheWriterTable) {
  // 0 is the kind of a path without a reader; 12 and -1 lie just outside the kinds 1 to 11. The
  // path names a DOOR.SYS, but that must not select a writer.
  for (int kind : {0, 12, -1}) {
    testing_support::MemoryDropFileIo io;
    dropfile::CallerRecord record;
    record.dropfile_kind = static_cast<int16_t>(kind);
    record.dropfile_path = "/bbs/DOOR.SYS";
    EXPECT_EQ(dropfile::WriteDropFile(record, io, kNow).status, WriteOutcome::Status::kUnknownKind);
    EXPECT_TRUE(io.writes.empty());
  }
}

TEST(Dispatch, FailedWriteGoesToTheErrorTrapAndLeavesTheFile) {
  testing_support::MemoryDropFileIo io;
  auto loaded = dropfile_testing::Load(io, "/bbs/TRIBBS.SYS", "1\r\nA B\r\n");
  // A copy taken after the load and before the failing write, so the comparison below shows that
  // not even part of the file was replaced.
  const std::string before = io.files["/bbs/TRIBBS.SYS"];
  io.failing_writes.insert("/bbs/TRIBBS.SYS");
  const WriteOutcome outcome = dropfile::WriteDropFile(loaded.record, io, kNow);
  EXPECT_EQ(outcome.status, WriteOutcome::Status::kErrorTrap);
  EXPECT_EQ(outcome.error_number, 61);
  EXPECT_EQ(io.files["/bbs/TRIBBS.SYS"], before);
}

}  // namespace

namespace {

// Short, empty and odd lines must never throw out of a reader or writer.
TEST(Dispatch, OddFilesReadAndWriteWithoutFault) {
  // Each text strains the readers in its own way. Sixty line ends give more lines than a 52-line
  // DOOR.SYS has, eight short lines end too early, and '/' and ':' are the neighbours of the
  // digits in ASCII, which a loose number check would let through.
  const std::vector<std::string> contents = {
      "",
      "\r\n",
      "\n\n\n",
      "X",
      std::string(60, '\n'),
      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8",
      std::string(300, ' ') + "\r\n" + std::string(3, '\x80'),
      "9:\r\n:\r\n/\r\n-\r\n.\r\n"};
  for (const char* path : {"/d/DOOR.SYS", "/d/CALLINFO.BBS", "/d/CHAIN.TXT", "/d/DORINFO1.DEF",
                           "/d/SFDOORS.DAT", "/d/USERINFO.DAT", "/d/TRIBBS.SYS", "/d/DOOR32.SYS"}) {
    for (const std::string& bytes : contents) {
      testing_support::MemoryDropFileIo io;
      // USERINFO.DAT takes the alias from the DOOR.SYS beside it, so that file is always present
      // and holds the same odd bytes.
      io.files["/d/DOOR.SYS"] = bytes;
      auto loaded = dropfile_testing::Load(io, path, bytes);
      // DOOR32.SYS cannot be used without a comm type (line 1): the trap, saying so.
      if (std::string_view(path) == "/d/DOOR32.SYS" &&
          loaded.outcome.status == ReadOutcome::Status::kErrorTrap) {
        // rfind with position 0 matches only at the start, so the message must begin with this
        // text.
        EXPECT_EQ(loaded.outcome.message.rfind("DOOR32.SYS line 1", 0), 0u) << bytes;
        continue;
      }
      ASSERT_EQ(loaded.outcome.status, ReadOutcome::Status::kOk) << path;
      // A record built from odd lines must also be writable, so every pair that was read goes back
      // through its writer.
      EXPECT_EQ(dropfile::WriteDropFile(loaded.record, io, kNow).status, WriteOutcome::Status::kOk)
          << path;
    }
  }
}

}  // namespace
