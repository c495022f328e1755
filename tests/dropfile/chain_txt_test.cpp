/*
 * Checks that a CHAIN.TXT drop file is read into the caller record and that a write request leaves
 * the file alone. Each test loads a 29-line sample, sometimes with a line replaced, through the
 * in-memory fixture. The write test calls the writer directly, because it needs to see the
 * recorded writes as well as the file's bytes.
 */
#include <gtest/gtest.h>

#include "drop_file_fixture.h"

namespace {

using dropfile_testing::CrLf;
using dropfile_testing::Load;

const char* const kPath = "/bbs/CHAIN.TXT";

std::vector<std::string> ChainTxt() {
  // Lines not assigned below stay empty, so the reader has to accept a mostly blank file.
  std::vector<std::string> lines(29);
  lines[2] = "PAT JONES";  // 3
  lines[7] = "12/01/26";   // 8
  lines[10] = "80";        // 11
  lines[13] = "1";         // 14
  lines[15] = "3599";      // 16 seconds
  lines[19] = "2400";      // 20
  lines[20] = "3";         // 21
  lines[26] = "6";         // 27
  lines[28] = "9";         // 29
  return lines;
}

TEST(ChainTxt, ReadsItsFields) {
  const auto loaded = Load(kPath, CrLf(ChainTxt()));
  ASSERT_EQ(loaded.outcome.status, dropfile::ReadOutcome::Status::kOk);
  const dropfile::CallerRecord& r = loaded.record;
  EXPECT_EQ(r.dropfile_kind, 5);
  EXPECT_EQ(r.caller_name, "PAT JONES");
  EXPECT_EQ(r.last_call_date, "12/01/26");
  EXPECT_EQ(r.security_level, 80);
  EXPECT_EQ(r.color_enabled, -1);
  // Seconds are cut to whole minutes: 3599 is one second short of an hour and gives 59, not 60.
  EXPECT_EQ(r.minutes_allowed, 59);
  EXPECT_EQ(r.baud_text, "2400");
  EXPECT_EQ(r.com_port, 3);
  EXPECT_EQ(r.uploads, 6);
  EXPECT_EQ(r.downloads, 9);
  EXPECT_EQ(r.node_number, 1);
  EXPECT_EQ(r.local_display, -1);
  EXPECT_EQ(r.logon_time, "14:20");  // the file has none: the time it was read
}

TEST(ChainTxt, SecondsSpeedAndColour) {
  struct Case {
    const char* seconds;
    int minutes;
  };
  for (const Case& c : {Case{"119", 1}, Case{"120", 2}, Case{"59", 0}, Case{"", 0}}) {
    auto lines = ChainTxt();
    lines[15] = c.seconds;
    EXPECT_EQ(Load(kPath, CrLf(lines)).record.minutes_allowed, c.minutes) << c.seconds;
  }
  auto lines = ChainTxt();
  lines[19] = "64 KB";
  // The fixture sets local_mode when baud_text is LOCAL, so this shows that the reader turned "64
  // KB" into LOCAL.
  EXPECT_EQ(Load(kPath, CrLf(lines)).record.local_mode, 1);
  lines = ChainTxt();
  lines[13] = "0";
  EXPECT_EQ(Load(kPath, CrLf(lines)).record.color_enabled, 0);
  // "10" contains a zero but is not zero, so colour stays on.
  lines[13] = "10";
  EXPECT_EQ(Load(kPath, CrLf(lines)).record.color_enabled, -1);
}

TEST(ChainTxt, NeverWrittenBack) {
  testing_support::MemoryDropFileIo io;
  auto loaded = Load(io, kPath, CrLf(ChainTxt()));
  const std::string before = io.files[kPath];
  // The writer reports success for this kind although it writes nothing, so callers cannot take
  // kOk as proof that the file changed.
  EXPECT_EQ(dropfile::WriteDropFile(loaded.record, io, dropfile_testing::kNow).status,
            dropfile::WriteOutcome::Status::kOk);
  EXPECT_TRUE(io.writes.empty());
  EXPECT_EQ(io.files[kPath], before);
}

}  // namespace
