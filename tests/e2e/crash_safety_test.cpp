// A writer killed outright (SIGKILL: no handler runs) at random instants while it
// rewrites the score file, or writes a drop file back, never leaves a torn file: after
// every kill the file is exactly the old or the new one, and no temporary file stands in
// for it. The instants come from a seeded generator (VARNOK_TEST_SEED repeats a run).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/score_file.h"
#include "door/door.h"
#include "dropfile/dispatch.h"
#include "platform/files/files.h"
#include "support/door_process.h"
#include "support/scripted_caller.h"

namespace {

using testing_support::TempDir;

constexpr int kKills = 300;

uint32_t Seed() {
  if (const char* text = std::getenv("VARNOK_TEST_SEED"); text && *text)
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

struct KillCounts {
  int old_seen = 0;
  int new_seen = 0;
  int temps_left = 0;
};

// Forks a child that writes `write(i)` for i = 0, 1, 2, ... without end (even i: the new
// bytes, odd i: the old ones), kills it at a random instant and checks `path` after each
// kill; `path` holds `old_bytes` before the first.
KillCounts KillWritersAtRandom(const std::filesystem::path& path, const std::string& old_bytes,
                               const std::string& new_bytes,
                               const std::function<void(int)>& write) {
  const uint32_t seed = Seed();
  std::printf("crash seed: %u (VARNOK_TEST_SEED=%u repeats this run)\n", seed, seed);
  std::mt19937 random(seed);
  // The kills fall within the first two rewrites, however quick this machine is: the
  // quickest of three rewrites is timed here (and the old file put back).
  int64_t one_write = INT64_MAX;
  for (int i = 0; i < 3; ++i) {
    const auto started = std::chrono::steady_clock::now();
    write(0);
    one_write = std::min<int64_t>(one_write, std::chrono::duration_cast<std::chrono::microseconds>(
                                                 std::chrono::steady_clock::now() - started)
                                                 .count());
    write(1);
  }
  uint32_t window_us = static_cast<uint32_t>(std::max<int64_t>(100, 2 * one_write));
  KillCounts counts;
  for (int k = 0; k < kKills; ++k) {
    // A child writes slower than this process did (a sanitizer's copied pages): the
    // window grows until kills land on both sides of the rename.
    if (k % 50 == 49 && (counts.old_seen == 0 || counts.new_seen == 0)) window_us *= 2;
    int ready[2];
    if (pipe(ready) != 0) {
      ADD_FAILURE() << "pipe";
      return counts;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
      try {
        for (int i = 0;; ++i) write(i);
      } catch (...) {
      }
      _exit(3);
    }
    close(ready[1]);
    char byte;
    [[maybe_unused]] const ssize_t n = read(ready[0], &byte, 1);  // the child runs
    close(ready[0]);
    // Anywhere in the first few rewrites: creating, writing, flushing or renaming.
    const uint32_t delay_us = static_cast<uint32_t>(random() % window_us);
    const timespec pause{static_cast<time_t>(delay_us / 1000000),
                         static_cast<long>(delay_us % 1000000) * 1000};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    const std::string now = platform::ReadWholeFile(path);
    if (now == old_bytes) {
      ++counts.old_seen;
    } else if (now == new_bytes) {
      ++counts.new_seen;
    } else {
      ADD_FAILURE() << "seed " << seed << ", kill " << k << ": torn file of " << now.size()
                    << " bytes";
      return counts;
    }
    // The name finds the file itself, in any case, not a temporary one beside it.
    std::string lower = path.filename().string();
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = platform::ResolveExisting((path.parent_path() / lower).string());
    EXPECT_TRUE(found && *found == path);
    // Start the next round from the old file again.
    if (now != old_bytes) platform::WriteFileAtomic(path, old_bytes);
  }
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path()))
    if (e.path() != path) ++counts.temps_left;
  return counts;
}

std::string ScoreFileOf(int players, int32_t bonus) {
  std::vector<common::ScoreEntry> entries;
  for (int i = 0; i < players; ++i)
    entries.push_back({"12-22-2026", "Player " + std::to_string(i), 100 * i + bonus});
  return common::FormatScoreFile(entries);
}

TEST(CrashSafety, ScoreFileRewriteKilledIsOldOrNewNeverTorn) {
  TempDir dir("varnok-crash");
  const auto path = dir.path() / "VARN.SCR";
  // Large enough that a rewrite takes many write calls.
  const std::string old_bytes = ScoreFileOf(5000, 0);
  const std::string new_bytes = ScoreFileOf(5000, 10840);
  platform::WriteFileAtomic(path, old_bytes);
  const KillCounts counts = KillWritersAtRandom(path, old_bytes, new_bytes, [&](int i) {
    platform::WriteFileAtomic(path, i % 2 == 0 ? new_bytes : old_bytes);
  });
  std::printf("score file: %d old, %d new after %d kills; %d temporary files left\n",
              counts.old_seen, counts.new_seen, kKills, counts.temps_left);
  EXPECT_EQ(counts.old_seen + counts.new_seen, kKills);
  // The kills landed on both sides of a rename.
  EXPECT_GT(counts.old_seen, 0);
  EXPECT_GT(counts.new_seen, 0);
  EXPECT_EQ(common::ParseScoreFile(dir.Read("VARN.SCR")).size(), 5000u);
}

TEST(CrashSafety, DropFileWriteBackKilledIsOldOrNewNeverTorn) {
  TempDir dir("varnok-crash");
  const auto path = dir.path() / "DOOR.SYS";
  dir.Write("DOOR.SYS", testing_support::LinuxDoorSys("Crash Caller", 60));
  auto io = door::MakeFileSystemDropFileIo();
  const common::CivilTime now{2026, 12, 22, 15, 0, 0};

  dropfile::CallerRecord before;
  before.dropfile_path = path.string();
  const auto read = dropfile::ReadDropFile(
      before, *io, [] { return std::optional<std::string>(); }, now);
  ASSERT_EQ(read.status, dropfile::ReadOutcome::Status::kOk);
  dropfile::CallerRecord after = before;
  after.minutes_left = 12;
  after.security_level = 20;
  after.caller_name = std::string(60, 'N');  // a different length, too

  // The two files the writer makes: the old one is what the BBS finds before the kill.
  ASSERT_EQ(dropfile::WriteDropFile(before, *io, now).status, dropfile::WriteOutcome::Status::kOk);
  const std::string old_bytes = dir.Read("DOOR.SYS");
  ASSERT_EQ(dropfile::WriteDropFile(after, *io, now).status, dropfile::WriteOutcome::Status::kOk);
  const std::string new_bytes = dir.Read("DOOR.SYS");
  ASSERT_NE(old_bytes, new_bytes);
  platform::WriteFileAtomic(path, old_bytes);

  const KillCounts counts = KillWritersAtRandom(path, old_bytes, new_bytes, [&](int i) {
    dropfile::WriteDropFile(i % 2 == 0 ? after : before, *io, now);
  });
  std::printf("drop file: %d old, %d new after %d kills; %d temporary files left\n",
              counts.old_seen, counts.new_seen, kKills, counts.temps_left);
  EXPECT_EQ(counts.old_seen + counts.new_seen, kKills);
  EXPECT_GT(counts.old_seen, 0);
  EXPECT_GT(counts.new_seen, 0);
  EXPECT_EQ(testing_support::LineCount(dir.Read("DOOR.SYS")), 52);
}

}  // namespace
