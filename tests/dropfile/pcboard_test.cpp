// The PCBoard drop files read from fixture records and written back after a session,
// compared byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "dropfile/dispatch.h"
#include "dropfile/line_reading.h"
#include "dropfile/pcboard.h"
#include "pcboard_fixture.h"
#include "support/memory_drop_file_io.h"

namespace {

using dropfile::CallerRecord;
using dropfile::ReadOutcome;
using dropfile::WriteOutcome;
using pcboard_testing::Build;
using pcboard_testing::PcboardDat;
using pcboard_testing::PcboardSysFields;
using pcboard_testing::RecordBuilder;
using pcboard_testing::UserFileFields;
using pcboard_testing::UsersSysFields;
using ReadStatus = ReadOutcome::Status;
using WriteStatus = WriteOutcome::Status;

// Fixed so that the time stamped into USERS.SYS can be foretold: 16:05 here is written as "16:05
// ".
const common::CivilTime kNow{2026, 12, 22, 16, 5, 42, 0};
// The three files share one directory because the readers are given a single path and look for the
// others beside it.
const std::string kPcboardSys = "C:\\PCB\\NODE3\\PCBOARD.SYS";
const std::string kUsersSys = "C:\\PCB\\NODE3\\USERS.SYS";
const std::string kPcboardDat = "C:\\PCB\\NODE3\\PCBOARD.DAT";
// As PCBOARD.DAT names it: a DOS path in any case, handed to the file access unchanged.
const std::string kUserFile = "c:\\Pcb\\Main\\USERS";

// Counts whole-file reads, so a test can see that the shared user file is only ever read
// one record at a time.
class CountingIo : public testing_support::MemoryDropFileIo {
 public:
  std::vector<std::string> whole_reads;
  // The path is noted before the base class is called, so a read that fails is recorded as well.
  std::string Read(const std::string& path, size_t max_bytes) override {
    whole_reads.push_back(path);
    return MemoryDropFileIo::Read(path, max_bytes);
  }
};

// Three user-file records; the caller is record 2.
std::string UserFile(const UserFileFields& caller = {}) {
  // Each record is 400 bytes, so the caller's lies at offsets 400 to 799 of 1200. The neighbours
  // differ from it in city and in background seed, which makes a read or write at the wrong record
  // visible.
  UserFileFields other;
  other.city = "OTHER TOWN";
  return Build(other, 1) + Build(caller, 5) + Build(other, 9);
}

// Everything one case needs: the files in memory, the record being filled and the result of the
// read. Each case makes its own Board, so files spoilt or written in one case cannot reach the
// next.
struct Board {
  CountingIo io;
  CallerRecord record;
  ReadOutcome outcome;
};

// Lays out a node's files for kind 1 (PCBOARD.SYS) or kind 2 (USERS.SYS beside it).
void Lay(Board& b, const PcboardSysFields& sys, const UserFileFields& user = {},
         const UsersSysFields* users = nullptr) {
  b.io.files[kPcboardSys] = Build(sys);
  b.io.files[kPcboardDat] = PcboardDat(kUserFile);
  b.io.files[kUserFile] = UserFile(user);
  // Left out when no USERS.SYS fields are given; a kind 1 read does not need the file.
  if (users != nullptr) b.io.files[kUsersSys] = Build(*users);
}

// Calls the kind 1 reader directly, without the dispatch. The path has to be set first, since the
// reader takes it from the record.
void ReadKind1(Board& b) {
  b.record.dropfile_path = kPcboardSys;
  b.outcome = dropfile::ReadPcboardSys(b.record, b.io);
}

// The path names USERS.SYS, yet PCBOARD.SYS, PCBOARD.DAT and the user file are read too, so all
// four must be laid out beforehand.
void ReadKind2(Board& b) {
  b.record.dropfile_path = kUsersSys;
  b.outcome = dropfile::ReadUsersSys(b.record, b.io);
}

TEST(PcboardSys, ReadsPcboardSysAndTheCallersUserRecord) {
  Board b;
  Lay(b, {});
  ReadKind1(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  const CallerRecord& r = b.record;
  EXPECT_EQ(r.dropfile_kind, 1);
  EXPECT_EQ(r.local_display, -1);
  EXPECT_EQ(r.printer_on, 0);
  EXPECT_EQ(r.page_bell_on, 0);
  EXPECT_EQ(r.caller_alarm_on, -1);
  // The blank flag byte is read as an empty string, not as a blank.
  EXPECT_EQ(r.pcb_exit_flag, "");
  // This flag becomes 1 when set, while the display and alarm flags become -1 from the same text
  // "-1".
  EXPECT_EQ(r.error_corrected, 1);
  EXPECT_EQ(r.color_enabled, -1);
  EXPECT_EQ(r.locked_baud_text, "38400");
  EXPECT_EQ(r.baud_text, "14400");
  EXPECT_EQ(r.user_record, 2);
  EXPECT_EQ(r.first_name, "JOHN");
  EXPECT_EQ(r.logon_minute, 600);
  EXPECT_EQ(r.logon_time, "10:00");
  EXPECT_EQ(r.caller_name, "JOHN SMITH");
  EXPECT_EQ(r.minutes_allowed, 45);
  EXPECT_EQ(r.node_number, 3);
  // The port is stored as the digit character '2', whereas the node above is the plain byte value
  // 3.
  EXPECT_EQ(r.com_port, 2);
  // The user file's record 2.
  EXPECT_EQ(r.city, "BOSTON, MA");
  EXPECT_EQ(r.last_call_date, "03-15-94");
  EXPECT_EQ(r.security_level, 20);
  EXPECT_EQ(r.times_on, 57);
  EXPECT_EQ(r.uploads, 4);
  EXPECT_EQ(r.downloads, 9);
  const auto& c = r.carried;
  EXPECT_EQ(c.users_file_path, kUserFile);
  EXPECT_EQ(c.business_phone, "617-555-0101");
  EXPECT_EQ(c.home_phone, "617-555-0102");
  EXPECT_EQ(c.expert_mode, "Y");
  EXPECT_EQ(c.default_protocol, "Z");
  EXPECT_EQ(c.last_scan_date, "940301");
  EXPECT_EQ(c.page_length, 23);
  // The comment keeps its blanks on both sides: 18 characters of text padded to the field's 30.
  EXPECT_EQ(c.user_comment, "  Likes pyramids              ");
  EXPECT_EQ(c.expiration_date, "951231");
  // The raw records are kept beside the parsed fields because the writers need them to return the
  // bytes the door does not interpret.
  EXPECT_EQ(c.pcboard_sys_image, b.io.files[kPcboardSys]);
  // Record numbers start at 1, so record 2 begins at (2 - 1) * 400 = 400.
  EXPECT_EQ(c.user_file_image, b.io.files[kUserFile].substr(400, 400));
  // The shared user file is read one record at a time, never whole.
  for (const auto& path : b.io.whole_reads) EXPECT_NE(path, kUserFile);
}

TEST(PcboardFiles, GoThroughTheDropFileDispatch) {
  Board b;
  Lay(b, {});
  b.record.dropfile_path = kPcboardSys;
  const ReadOutcome outcome = dropfile::ReadDropFile(b.record, b.io, nullptr, kNow);
  EXPECT_EQ(outcome.status, ReadStatus::kOk);
  EXPECT_EQ(b.record.caller_name, "JOHN SMITH");
  EXPECT_EQ(dropfile::WriteDropFile(b.record, b.io, kNow).status, WriteStatus::kOk);
  // The order matters as well as the set: the user file goes first, then PCBOARD.SYS, and for kind
  // 2 USERS.SYS last.
  EXPECT_EQ(b.io.writes, (std::vector<std::string>{kUserFile, kPcboardSys}));

  Board users_sys;
  UsersSysFields users;
  Lay(users_sys, {}, {}, &users);
  users_sys.record.dropfile_path = kUsersSys;
  EXPECT_EQ(dropfile::ReadDropFile(users_sys.record, users_sys.io, nullptr, kNow).status,
            ReadStatus::kOk);
  EXPECT_EQ(users_sys.record.dropfile_kind, 2);
  EXPECT_EQ(dropfile::WriteDropFile(users_sys.record, users_sys.io, kNow).status, WriteStatus::kOk);
  EXPECT_EQ(users_sys.io.writes, (std::vector<std::string>{kUserFile, kPcboardSys, kUsersSys}));
}

// The names of a PCBoard caller go into the shared game files: control bytes in them
// (a forged score-file entry, a day-log record cut in two) are cleaned on reading.
TEST(PcboardFiles, ControlBytesInTheNamesAreReplaced) {
  Board b;
  PcboardSysFields sys;
  sys.full_name = "Sysop\"\r\n2000000000\r\n\"x";
  sys.first_name = "Bob\n";
  Lay(b, sys);
  b.record.dropfile_path = kPcboardSys;
  ASSERT_EQ(dropfile::ReadDropFile(b.record, b.io, nullptr, kNow).status, ReadStatus::kOk);
  EXPECT_EQ(b.record.caller_name, "Sysop\"??2000000000??\"x");
  EXPECT_EQ(b.record.first_name, "Bob?");

  Board users_sys;
  UsersSysFields users;
  // These 8 characters are followed by 18 zero bytes of padding in the 26-byte field. The padding
  // has to be dropped and not replaced, or the name would end in a row of question marks.
  users.name = "EVE\x1b[2J\x7f";
  Lay(users_sys, {}, {}, &users);
  users_sys.record.dropfile_path = kUsersSys;
  ASSERT_EQ(dropfile::ReadDropFile(users_sys.record, users_sys.io, nullptr, kNow).status,
            ReadStatus::kOk);
  EXPECT_EQ(users_sys.record.caller_name, "EVE?[2J?");
}

// PCBOARD.DAT is read only as far as the door needs it, however long it is.
TEST(PcboardFiles, AHugePcboardDatIsReadOnlyInPart) {
  Board b;
  Lay(b, {});
  // The 8 MB follow the 119 lines the reader asks for, so nothing needed is lost and the file is
  // not reported as cut.
  b.io.files[kPcboardDat] += std::string(8 << 20, 'x');
  b.record.dropfile_path = kPcboardSys;
  const ReadOutcome outcome = dropfile::ReadDropFile(b.record, b.io, nullptr, kNow);
  ASSERT_EQ(outcome.status, ReadStatus::kOk);
  EXPECT_EQ(outcome.cut_path, "");  // its 119 lines are all there
  EXPECT_EQ(b.record.carried.users_file_path, kUserFile);

  Board cut;
  Lay(cut, {});
  cut.io.files[kPcboardDat] = PcboardDat(std::string(5000, 'u'));
  cut.io.files[std::string(dropfile::kMaxDropLineBytes, 'u')] = UserFile();
  cut.record.dropfile_path = kPcboardSys;
  const ReadOutcome cut_outcome = dropfile::ReadDropFile(cut.record, cut.io, nullptr, kNow);
  ASSERT_EQ(cut_outcome.status, ReadStatus::kOk);
  EXPECT_EQ(cut_outcome.cut_path, kPcboardDat);
  EXPECT_EQ(cut.record.carried.users_file_path.size(), dropfile::kMaxDropLineBytes);
}

TEST(PcboardSys, FieldEdgeCases) {
  struct Case {
    const char* what;
    // Changes one or more fields before the record is built; check then looks only at what those
    // changes affect.
    std::function<void(PcboardSysFields&)> lay;
    std::function<void(const CallerRecord&)> check;
  };
  // The numeric cases pin down signs: a node byte of 255 stays 255, while the two-byte minutes
  // left are signed, so the stored 0xFFFD reads as -3. A port that is not a digit gives 0. The
  // connect speed is trimmed, but the logon time keeps its leading blank.
  const Case cases[] = {
      {"connect speed Local", [](auto& f) { f.connect_speed = "Local"; },
       [](const auto& r) { EXPECT_EQ(r.baud_text, "LOCAL"); }},
      {"connect speed with blanks", [](auto& f) { f.connect_speed = " 2400"; },
       [](const auto& r) { EXPECT_EQ(r.baud_text, "2400"); }},
      {"node byte 0", [](auto& f) { f.node = 0; },
       [](const auto& r) { EXPECT_EQ(r.node_number, 0); }},
      {"node byte 255", [](auto& f) { f.node = 255; },
       [](const auto& r) { EXPECT_EQ(r.node_number, 255); }},
      {"COM port 0", [](auto& f) { f.com_port = '0'; },
       [](const auto& r) { EXPECT_EQ(r.com_port, 0); }},
      {"COM port not a digit", [](auto& f) { f.com_port = 'A'; },
       [](const auto& r) { EXPECT_EQ(r.com_port, 0); }},
      {"sysop flag X", [](auto& f) { f.sysop_flag = "X"; },
       [](const auto& r) { EXPECT_EQ(r.pcb_exit_flag, "X"); }},
      {"flags other than -1 are no",
       [](auto& f) {
         // Near misses of "-1": the whole two-character text must match, so neither a 1 nor a
         // minus sign is enough by itself.
         f.display = " 1";
         f.caller_alarm = "1-";
         f.error_corrected = " 0";
       },
       [](const auto& r) {
         EXPECT_EQ(r.local_display, 0);
         EXPECT_EQ(r.caller_alarm_on, 0);
         EXPECT_EQ(r.error_corrected, 0);
       }},
      {"graphics not Y", [](auto& f) { f.graphics = "y"; },
       [](const auto& r) { EXPECT_EQ(r.color_enabled, 0); }},
      {"logon time untrimmed", [](auto& f) { f.logon_time = " 9:05"; },
       [](const auto& r) { EXPECT_EQ(r.logon_time, " 9:05"); }},
      {"negative minutes left", [](auto& f) { f.minutes_left = -3; },
       [](const auto& r) { EXPECT_EQ(r.minutes_allowed, -3); }},
      {"large INTEGER", [](auto& f) { f.logon_minute = 1439; },
       [](const auto& r) { EXPECT_EQ(r.logon_minute, 1439); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PcboardSysFields fields;
    c.lay(fields);
    Board b;
    Lay(b, fields);
    ReadKind1(b);
    ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
    c.check(b.record);
  }
}

TEST(PcboardSys, DateLastOn) {
  struct Case {
    const char* yymmdd;
    const char* shown;
  };
  // The stored order is year, month, day and the shown order month, day, year. The odd third
  // result fits a text trimmed to "0315" before it is split: first two characters "03" as the
  // year, the third and fourth "15" as the month, the last two "15" as the day.
  const Case cases[] = {{"940315", "03-15-94"}, {"001231", "12-31-00"}, {"  0315", "15-15-03"}};
  for (const auto& c : cases) {
    UserFileFields user;
    user.date_last_on = c.yymmdd;
    Board b;
    Lay(b, {}, user);
    ReadKind1(b);
    ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
    EXPECT_EQ(b.record.last_call_date, c.shown) << c.yymmdd;
  }
}

TEST(PcboardSys, PcbdatIsUsedForBothKinds) {
  for (const bool kind2 : {false, true}) {
    Board b;
    UsersSysFields users;
    Lay(b, {}, {}, &users);
    // With the file beside the drop file gone, only the PCBDAT variable can lead to PCBOARD.DAT.
    // It holds the full path of the file, not a directory.
    b.io.files.erase(kPcboardDat);
    b.io.env["PCBDAT"] = "D:\\CONFIG\\PCBOARD.DAT";
    b.io.files["D:\\CONFIG\\PCBOARD.DAT"] = PcboardDat(kUserFile);
    kind2 ? ReadKind2(b) : ReadKind1(b);
    ASSERT_EQ(b.outcome.status, ReadStatus::kOk) << kind2;
    EXPECT_EQ(b.record.carried.users_file_path, kUserFile);
  }
}

TEST(PcboardSys, PcboardDatLine29IsTakenUntrimmed) {
  Board b;
  Lay(b, {});
  b.io.files[kPcboardDat] = PcboardDat(" C:\\USERS ");
  b.io.files[" C:\\USERS "] = UserFile();
  ReadKind1(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  EXPECT_EQ(b.record.carried.users_file_path, " C:\\USERS ");
}

TEST(UsersSys, ReadsUsersSysWithPcboardSysAndTheUserFile) {
  Board b;
  UsersSysFields users;
  users.name = "JANE DOE";  // followed by zero bytes
  Lay(b, {}, {}, &users);
  ReadKind2(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  const CallerRecord& r = b.record;
  EXPECT_EQ(r.dropfile_kind, 2);
  EXPECT_EQ(r.caller_name, "JANE DOE");  // not the name in PCBOARD.SYS
  EXPECT_EQ(r.first_name, "JOHN");       // PCBOARD.SYS still gives the first name
  EXPECT_EQ(r.baud_text, "14400");
  // Where both files hold a value, USERS.SYS wins over the user file. Its city field is 25 wide
  // against 24 there, so the last letter shows which one was used.
  EXPECT_EQ(r.city, "A CITY NAME OF 25 LETTERS");
  EXPECT_EQ(r.security_level, 30);
  EXPECT_EQ(r.times_on, 99);
  EXPECT_EQ(r.uploads, 6);
  EXPECT_EQ(r.downloads, 7);
  EXPECT_EQ(r.last_call_date, "03-15-94");  // from the user file
  const auto& c = r.carried;
  EXPECT_EQ(c.business_phone, "212-555-019999");
  EXPECT_EQ(c.home_phone, "212-555-0200");
  // USERS.SYS stores this as a byte of 1 or 0, which is turned into the "Y" or "N" that the user
  // file uses.
  EXPECT_EQ(c.expert_mode, "Y");
  EXPECT_EQ(c.default_protocol, "X");
  EXPECT_EQ(c.page_length, 24);
  // Unlike the comment from the user file, this one loses its padding.
  EXPECT_EQ(c.user_comment, "Plays at night");
  EXPECT_EQ(c.elapsed_minutes, 15);
  EXPECT_EQ(c.last_scan_date, "940301");
  EXPECT_EQ(c.expiration_date, "951231");
  EXPECT_EQ(c.users_sys_image, b.io.files[kUsersSys]);
}

TEST(UsersSys, ZeroBytesAndExpertMode) {
  UsersSysFields users;
  // The length 7 is needed because a plain literal would end at the first zero byte. Two zero
  // bytes and the real blank give the three blanks expected below.
  users.name = std::string("AL\0\0 BO", 7);  // zero bytes inside read as blanks
  users.expert_mode = 0;
  Board b;
  Lay(b, {}, {}, &users);
  ReadKind2(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  EXPECT_EQ(b.record.caller_name, "AL   BO");
  EXPECT_EQ(b.record.carried.expert_mode, "N");
}

TEST(PcboardFiles, ReadFailures) {
  struct Case {
    const char* what;
    bool kind2;
    std::function<void(Board&)> spoil;
    ReadStatus status;
    int error_number;
    int line_code;
  };
  const Case cases[] = {
      {"PCBOARD.SYS missing", false, [](Board& b) { b.io.files.erase(kPcboardSys); },
       ReadStatus::kMissingFile, 53, 50},
      {"PCBOARD.SYS short, kind 2", true, [](Board& b) { b.io.files[kPcboardSys].resize(127); },
       ReadStatus::kPcboardSysShort, 0, 0},
      {"PCBOARD.SYS short, kind 1", false, [](Board& b) { b.io.files[kPcboardSys].resize(100); },
       ReadStatus::kPcboardSysShort, 0, 0},
      {"PCBOARD.SYS missing, kind 2", true, [](Board& b) { b.io.files.erase(kPcboardSys); },
       ReadStatus::kPcboardSysShort, 0, 0},
      {"PCBOARD.DAT missing", false, [](Board& b) { b.io.files.erase(kPcboardDat); },
       ReadStatus::kErrorTrap, 53, 52},
      {"PCBOARD.DAT of 118 lines", false,
       [](Board& b) { b.io.files[kPcboardDat] = PcboardDat(kUserFile, 118); },
       ReadStatus::kErrorTrap, 62, 52},
      {"user file missing", false, [](Board& b) { b.io.files.erase(kUserFile); },
       ReadStatus::kErrorTrap, 53, 53},
      {"user record past the end", false, [](Board& b) { b.io.files[kUserFile].resize(400); },
       ReadStatus::kErrorTrap, 63, 53},
      {"user record cut short", false, [](Board& b) { b.io.files[kUserFile].resize(700); },
       ReadStatus::kErrorTrap, 62, 53},
      {"USERS.SYS missing", true, [](Board& b) { b.io.files.erase(kUsersSys); },
       ReadStatus::kErrorTrap, 53, 54},
      {"USERS.SYS short", true, [](Board& b) { b.io.files[kUsersSys].resize(257); },
       ReadStatus::kErrorTrap, 62, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    UsersSysFields users;
    // All four files are laid out for both kinds, so the one that spoil damages is the only
    // possible cause of the failure.
    Lay(b, {}, {}, &users);
    c.spoil(b);
    c.kind2 ? ReadKind2(b) : ReadKind1(b);
    EXPECT_EQ(b.outcome.status, c.status);
    EXPECT_EQ(b.outcome.error_number, c.error_number);
    EXPECT_EQ(b.outcome.line_code, c.line_code);
    EXPECT_TRUE(b.io.writes.empty());
  }
}

TEST(PcboardFiles, UserRecordOfZeroOrLessIsABadRecordNumber) {
  // Records count from 1, so 0 would mean offset -400. The last value is the lowest a signed
  // two-byte field can hold.
  for (const int number : {0, -1, -32768}) {
    for (const bool kind2 : {false, true}) {
      PcboardSysFields sys;
      sys.user_record = number;
      UsersSysFields users;
      Board b;
      Lay(b, sys, {}, &users);
      kind2 ? ReadKind2(b) : ReadKind1(b);
      EXPECT_EQ(b.outcome.status, ReadStatus::kErrorTrap) << number;
      EXPECT_EQ(b.outcome.error_number, 63) << number;
      EXPECT_EQ(b.outcome.line_code, 53) << number;
    }
  }
}

TEST(PcboardFiles, EmptyConnectSpeedEndsSilentlyBeforeAnythingElseIsRead) {
  for (const bool kind2 : {false, true}) {
    PcboardSysFields sys;
    // Five blanks fill the field, which is empty once trimmed.
    sys.connect_speed = "     ";
    UsersSysFields users;
    Board b;
    Lay(b, sys, {}, &users);
    b.io.files.erase(kPcboardDat);  // would be an error if it were looked for
    kind2 ? ReadKind2(b) : ReadKind1(b);
    // Had the reader gone on to PCBOARD.DAT, the status would be kErrorTrap with error 53 instead.
    EXPECT_EQ(b.outcome.status, ReadStatus::kSilentEnd) << kind2;
    EXPECT_TRUE(b.record.caller_name.empty());
    EXPECT_TRUE(b.record.carried.user_file_image.empty());
  }
}

// --- Writing back ---

// What a session changes: the sysop raised the level, toggled the display, printer and
// the exit flag and gave the caller 10 minutes; the framework counted the time.
void PlaySession(CallerRecord& r) {
  // Raised relative to what was read, since the level starts at 20 for kind 1 and at 30 for kind
  // 2.
  r.security_level += 1;
  r.local_display = 0;
  r.printer_on = -1;
  r.pcb_exit_flag = "X";
  // Negative means time given to the caller. The values below agree with it: 45 minutes allowed,
  // less 12 used, plus 10 given, leaves 43.
  r.time_adjust = -10;
  r.minutes_used = 12;
  r.minutes_left = 43;
  // Colour switched on during the session must not reach the graphics byte; the kind 1 test reads
  // "y" and still expects "N" after this.
  r.color_enabled = -1;
}

TEST(PcboardSys, WrittenBackAfterASession) {
  PcboardSysFields sys;
  sys.graphics = "y";  // anything but Y comes back as N
  Board b;
  Lay(b, sys);
  const std::string user_file_before = b.io.files[kUserFile];
  ReadKind1(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  PlaySession(b.record);

  const WriteOutcome outcome = dropfile::WritePcboardSys(b.record, b.io, kNow);
  ASSERT_EQ(outcome.status, WriteStatus::kOk);
  EXPECT_EQ(b.io.writes, (std::vector<std::string>{kUserFile, kPcboardSys}));

  // Starts from the fields as laid out, so the comparison of the whole record also proves that the
  // background bytes between the fields came back.
  PcboardSysFields want = sys;
  want.display = " 0";
  want.printer = "-1";
  want.sysop_flag = "X";
  want.graphics = "N";
  want.minutes_used = 12;
  want.minutes_left = 43;
  // The writer trims " AB " and sets it at the left of the 4-byte field, giving "AB" and two
  // blanks.
  want.text_at_80 = "AB";
  EXPECT_EQ(b.io.files[kPcboardSys], Build(want));

  UserFileFields user;
  user.security = 21;
  const std::string& after = b.io.files[kUserFile];
  // The record is replaced in place: the file keeps its three records of 400 bytes, and the two
  // neighbours are compared separately.
  ASSERT_EQ(after.size(), 1200u);
  EXPECT_EQ(after.substr(0, 400), user_file_before.substr(0, 400));
  EXPECT_EQ(after.substr(400, 400), Build(user, 5));
  EXPECT_EQ(after.substr(800), user_file_before.substr(800));
}

TEST(PcboardSys, UnchangedSessionWritesTheSameBytes) {
  Board b;
  Lay(b, {});
  const auto before = b.io.files;
  ReadKind1(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  // The reader puts the 45 into minutes_allowed, but the writer takes minutes_left, which the test
  // has to set itself.
  b.record.minutes_left = 45;  // as read; minutes used stays 0
  ASSERT_EQ(dropfile::WritePcboardSys(b.record, b.io, kNow).status, WriteStatus::kOk);
  PcboardSysFields want;
  want.text_at_80 = "AB";  // the one field the kind 1 writer always rewrites
  EXPECT_EQ(b.io.files[kPcboardSys], Build(want));
  EXPECT_EQ(b.io.files[kUserFile], before.at(kUserFile));
}

TEST(PcboardSys, OddDateLastOnIsNotSpoilt) {
  UserFileFields user;
  // This date is shown as "15-15-03", from which the stored text cannot be rebuilt, so the write
  // has to keep the original six bytes.
  user.date_last_on = "  0315";
  Board b;
  Lay(b, {}, user);
  const std::string before = b.io.files[kUserFile];
  ReadKind1(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  ASSERT_EQ(dropfile::WritePcboardSys(b.record, b.io, kNow).status, WriteStatus::kOk);
  EXPECT_EQ(b.io.files[kUserFile], before);
}

TEST(UsersSys, WrittenBackAfterASession) {
  UsersSysFields users;
  Board b;
  Lay(b, {}, {}, &users);
  // A USERS.SYS may carry more records after the first; they are not the door's.
  const std::string tail = "THIRD-PARTY RECORDS";
  b.io.files[kUsersSys] += tail;
  const std::string user_file_before = b.io.files[kUserFile];
  ReadKind2(b);
  ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
  PlaySession(b.record);

  const WriteOutcome outcome = dropfile::WriteUsersSys(b.record, b.io, kNow);
  ASSERT_EQ(outcome.status, WriteStatus::kOk);
  EXPECT_EQ(b.io.writes, (std::vector<std::string>{kUserFile, kPcboardSys, kUsersSys}));

  // The user file receives the USERS.SYS values, cut to its narrower fields; its own
  // three dates stay.
  UserFileFields user;
  // The user file's city is one character narrower than the one in USERS.SYS, and so is the
  // business phone: 14 characters become 13. The home phone has 12 and fits whole.
  user.city = "A CITY NAME OF 25 LETTER";
  user.business_phone = "212-555-01999";
  user.home_phone = "212-555-0200";
  user.expert_mode = "Y";
  user.protocol = "X";
  user.security = 31;
  user.times_on = 99;
  user.page_length = 24;
  user.uploads = 6;
  user.downloads = 7;
  user.comment = "Plays at night";
  const std::string& after = b.io.files[kUserFile];
  EXPECT_EQ(after.substr(0, 400), user_file_before.substr(0, 400));
  EXPECT_EQ(after.substr(400, 400), Build(user, 5));
  EXPECT_EQ(after.substr(800), user_file_before.substr(800));

  // The text at offset 80 is left at its default " AB ", since a kind 2 write does not trim it as
  // a kind 1 write does.
  PcboardSysFields sys;
  sys.display = " 0";
  sys.printer = "-1";
  sys.sysop_flag = "X";
  sys.minutes_used = 12;
  sys.minutes_left = 43;  // offset 80 is the kind 1 writer's only
  EXPECT_EQ(b.io.files[kPcboardSys], Build(sys));

  UsersSysFields want = users;
  // The byte starts at 0 and is set to 1 by the write, even if the session changed nothing else.
  want.written = 1;
  want.time = "16:05 ";
  want.security = 31;
  want.elapsed = 5;             // 15 read, 10 more given by the sysop
  // The number is above 32767, so it fills the two-byte field as an unsigned value; read as signed
  // it would be -30473.
  want.expiration_day = 35063;  // 951231
  EXPECT_EQ(b.io.files[kUsersSys], Build(want) + tail);
}

TEST(PcboardFiles, SecurityLevelOutsideAByteWritesNothing) {
  // The user file holds the level in one byte, so 0 to 255 is the range that fits. The level is
  // checked before the first write for both kinds, although the field in USERS.SYS is two bytes
  // wide and could hold 300.
  for (const int level : {300, 256, -1}) {
    for (const bool kind2 : {false, true}) {
      UsersSysFields users;
      Board b;
      Lay(b, {}, {}, &users);
      kind2 ? ReadKind2(b) : ReadKind1(b);
      ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
      // Taken after the read and before the level is changed, to show that the refused write left
      // every file as it was.
      const auto before = b.io.files;
      b.record.security_level = level;
      const WriteOutcome outcome = kind2 ? dropfile::WriteUsersSys(b.record, b.io, kNow)
                                         : dropfile::WritePcboardSys(b.record, b.io, kNow);
      EXPECT_EQ(outcome.status, WriteStatus::kErrorTrap) << level;
      EXPECT_EQ(outcome.error_number, 5) << level;
      EXPECT_EQ(outcome.line_code, 55) << level;
      EXPECT_TRUE(b.io.writes.empty()) << level;
      EXPECT_EQ(b.io.files, before) << level;
    }
  }
}

TEST(PcboardFiles, SecurityLevel255IsWritten) {
  Board b;
  Lay(b, {});
  ReadKind1(b);
  b.record.security_level = 255;
  ASSERT_EQ(dropfile::WritePcboardSys(b.record, b.io, kNow).status, WriteStatus::kOk);
  // Offset 107 is the level's place within record 2. The cast is needed because a plain char may
  // be signed and would then compare as -1.
  EXPECT_EQ(static_cast<uint8_t>(b.io.files[kUserFile][400 + 107]), 255);
}

TEST(PcboardFiles, FailedWriteLeavesTheLaterFilesAlone) {
  struct Case {
    std::string failing;
    int line_code;
    std::vector<std::string> written;
  };
  // The writes run in a fixed order and stop at the first failure. Files already written stay
  // written: when USERS.SYS fails, the user file and PCBOARD.SYS have their new contents.
  const Case cases[] = {
      {kUserFile, 56, {}},
      {kPcboardSys, 57, {kUserFile}},
      {kUsersSys, 58, {kUserFile, kPcboardSys}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    UsersSysFields users;
    Board b;
    Lay(b, {}, {}, &users);
    ReadKind2(b);
    ASSERT_EQ(b.outcome.status, ReadStatus::kOk);
    // Set only after the read, so that the failure belongs to the write alone.
    b.io.failing_writes.insert(c.failing);
    const WriteOutcome outcome = dropfile::WriteUsersSys(b.record, b.io, kNow);
    EXPECT_EQ(outcome.status, WriteStatus::kErrorTrap);
    EXPECT_EQ(outcome.error_number, 61);
    EXPECT_EQ(outcome.line_code, c.line_code);
    EXPECT_EQ(b.io.writes, c.written);
  }
}

TEST(PcboardFiles, WriterWithoutTheReadersImagesWritesNothing) {
  // Path, kind and record number are filled in, but no reader has run, so the carried images are
  // empty. The writer must refuse, as it has no original bytes to lay its fields over.
  CallerRecord record;
  record.dropfile_kind = 1;
  record.dropfile_path = kPcboardSys;
  record.user_record = 1;
  testing_support::MemoryDropFileIo io;
  const WriteOutcome outcome = dropfile::WritePcboardSys(record, io, kNow);
  EXPECT_EQ(outcome.status, WriteStatus::kErrorTrap);
  EXPECT_TRUE(io.writes.empty());
}

TEST(DayNumber, Examples) {
  struct Case {
    const char* yymmdd;
    long day;
  };
  // Day 1 is 1 January of year 00, which counts 365 days: 1 March is 31 + 28 + 1 = 60, and the
  // next year starts at 366. For 951231, 96 years of 365 days make 35040, and the 23 leap days of
  // years 04 to 92 bring it to 35063.
  const Case cases[] = {
      {"000101", 1},     {"000301", 60}, {"010101", 366}, {"011231", 730},
      {"951231", 35063}, {"000000", 0},  {"001301", 1},  // no month 13: no days before it
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dropfile::DayNumber(c.yymmdd), c.day) << c.yymmdd;
}

}  // namespace
