// The data files' lock: shared by processes of different users, never through a link,
// and a wait for it that ends on a deadline or a hang-up instead of hanging the door.
#include "platform/files/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/os/clock.h"

namespace {

namespace fs = std::filesystem;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/varnok-lock-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  template <typename Action>
  static int ErrorOf(Action&& action) {
    try {
      action();
    } catch (const common::BasicError& e) {
      return e.number();
    }
    return 0;
  }

  // Another process holds the lock on COUNT until `Release`.
  void HoldElsewhere() {
    ASSERT_EQ(pipe(held_), 0);
    ASSERT_EQ(pipe(release_), 0);
    holder_ = fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      const int fd = open("COUNT.lock", O_RDONLY | O_CREAT, 0644);
      char c = 'H';
      if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(held_[1], &c, 1) != 1) _exit(1);
      _exit(read(release_[0], &c, 1) == 1 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(held_[0], &c, 1), 1);
  }
  void Release() {
    ASSERT_EQ(write(release_[1], "R", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder_, &status, 0), holder_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  fs::path dir_, old_cwd_;
  int held_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t holder_ = -1;
};

TEST_F(FileLockTest, TwoProcessesLoseNoIncrement) {
  constexpr int kRounds = 150;
  platform::WriteFileAtomic("COUNT", "0");
  auto work = [] {
    for (int i = 0; i < kRounds; ++i) {
      platform::FileLock lock("COUNT");
      const int n = std::stoi(platform::ReadWholeFile("COUNT"));
      platform::WriteFileAtomic("COUNT", std::to_string(n + 1));
    }
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      work();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  work();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(platform::ReadWholeFile("COUNT"), std::to_string(2 * kRounds));
  EXPECT_TRUE(fs::exists("COUNT.lock"));
}

// A lock file another user made (varnkill from root's cron: 0644 root) serves everyone:
// it is only ever opened for reading.
TEST_F(FileLockTest, ALockFileThatCannotBeWrittenStillLocks) {
  std::ofstream("COUNT.lock").close();
  ASSERT_EQ(chmod("COUNT.lock", 0444), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As root, become a BBS user first (root may write anything).
    if (geteuid() == 0 && (chmod(".", 0755) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(2);
    try {
      platform::FileLock lock("COUNT");
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(FileLockTest, ALockPathThatIsALinkOrADirectoryIsAClearError) {
  std::ofstream("target").close();
  fs::create_symlink("target", "LINKED.lock");
  fs::create_symlink("missing", "DANGLING.lock");
  fs::create_directory("DIR.lock");
  ASSERT_EQ(mkfifo("FIFO.lock", 0600), 0);
  for (const char* name : {"LINKED", "DANGLING", "DIR", "FIFO"}) {
    EXPECT_EQ(ErrorOf([&] { platform::FileLock lock(name); }), common::error::kPathFileAccess)
        << name;
  }
  EXPECT_FALSE(fs::exists("missing"));  // nothing created through the link
}

TEST_F(FileLockTest, AWaitEndsAtItsDeadlineWithError70) {
  HoldElsewhere();
  platform::FakeClock clock({2026, 12, 22, 15, 0, 0, 0});
  platform::LockWait wait{&clock, 15000, {}, nullptr};
  EXPECT_EQ(ErrorOf([&] { platform::FileLock lock("COUNT", wait); }),
            common::error::kPermissionDenied);
  EXPECT_EQ(clock.MonotonicMs(), 15000);
  Release();
  // The given-up wait let go of the lock once it had it: the next one gets it.
  platform::FakeClock later({2026, 12, 22, 15, 0, 0, 0}, /*auto_advance=*/false);
  platform::LockWait patient{&later, -1, {}, nullptr};
  platform::FileLock lock("COUNT", patient);
}

TEST_F(FileLockTest, AWatchedDescriptorEndsTheWaitWhenStopSaysSo) {
  HoldElsewhere();
  int hangup[2];
  ASSERT_EQ(pipe(hangup), 0);
  ASSERT_EQ(write(hangup[1], "h", 1), 1);
  int asked = 0;
  platform::FakeClock clock({2026, 12, 22, 15, 0, 0, 0}, /*auto_advance=*/false);
  platform::LockWait wait{&clock, -1, {{hangup[0], POLLIN, 0}}, [&] { return ++asked > 0; }};
  EXPECT_THROW(platform::FileLock lock("COUNT", wait), platform::LockWaitStopped);
  EXPECT_EQ(asked, 1);
  Release();
  close(hangup[0]);
  close(hangup[1]);
}

TEST_F(FileLockTest, AWaitGetsTheLockWhenItIsFreed) {
  HoldElsewhere();
  bool locked = false;
  std::thread waiting([&] {
    platform::FakeClock clock({2026, 12, 22, 15, 0, 0, 0}, /*auto_advance=*/false);
    platform::LockWait wait{&clock, 15000, {}, nullptr};
    platform::FileLock lock("COUNT", wait);
    locked = true;
  });
  Release();
  waiting.join();
  EXPECT_TRUE(locked);
}

}  // namespace
