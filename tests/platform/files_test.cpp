#include "platform/files/files.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using common::BasicError;

// A scratch directory, made current for the test and removed afterwards.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this must be a writable array.
    char templ[] = "/tmp/varnok-files-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The process must leave the directory before it is deleted, or the next test would start from
    // a current directory that no longer exists.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
    unsetenv("VARNOK_DRIVE_C");
  }
  static void Touch(const fs::path& p, const std::string& content = "x") {
    std::ofstream(p, std::ios::binary) << content;
  }
  // Gives 0 when the action throws nothing. Exceptions of other types pass through and fail the
  // test.
  int ErrorOf(auto&& action) {
    try {
      action();
    } catch (const BasicError& e) {
      return e.number();
    }
    return 0;
  }
  fs::path dir_;
  fs::path old_cwd_;
};

using ResolveTest = TempDir;

TEST_F(ResolveTest, ComponentByComponentIgnoringCase) {
  fs::create_directories("Pcb/Main");
  fs::create_directories("gen");
  Touch("Pcb/Main/PcBoard.Sys");
  Touch("door.sys");
  Touch("VARN.SCR");

  EXPECT_EQ(platform::ResolveExisting("PCB\\MAIN\\PCBOARD.SYS"), fs::path("Pcb/Main/PcBoard.Sys"));
  EXPECT_EQ(platform::ResolveExisting("DOOR.SYS"), fs::path("door.sys"));
  // A "." component is dropped but ".." is kept, and each name comes back in its spelling on disk.
  EXPECT_EQ(platform::ResolveExisting(".\\pcb\\.\\main\\..\\MAIN\\pcboard.sys"),
            fs::path("Pcb/Main/../Main/PcBoard.Sys"));
  EXPECT_TRUE(platform::ResolveExisting("Pcb\\main\\..\\..\\GEN"));
  EXPECT_EQ(platform::ResolveExisting("pcb/nothere/pcboard.sys"), std::nullopt);
  // A plain file in the place of a directory counts as not found and raises no error.
  EXPECT_EQ(platform::ResolveExisting("door.sys\\x"), std::nullopt);
  EXPECT_EQ(platform::FindDataFile("varn.scr"), fs::path("VARN.SCR"));
  EXPECT_EQ(platform::FindDataFile("VARN.USR"), std::nullopt);
  // A file that does not exist yet keeps the spelling it was asked for; an existing one takes that
  // on disk.
  EXPECT_EQ(platform::DataFilePath("Varn.Usr"), fs::path("Varn.Usr"));
  EXPECT_EQ(platform::DataFilePath("varn.scr"), fs::path("VARN.SCR"));

  // Absolute paths and drive letters.
  const auto abs = platform::ResolveExisting((dir_ / "PCB" / "MAIN" / "PCBOARD.SYS").string());
  EXPECT_EQ(abs, dir_ / "Pcb/Main/PcBoard.Sys");
  setenv("VARNOK_DRIVE_C", dir_.c_str(), 1);
  EXPECT_EQ(platform::ResolveExisting("c:\\PCB\\MAIN\\PCBOARD.SYS"), dir_ / "Pcb/Main/PcBoard.Sys");
  EXPECT_EQ(platform::DriveDirectory('c'), dir_);
  // No directory was set for drive D, so it falls back to the root.
  EXPECT_EQ(platform::DriveDirectory('D'), fs::path("/"));
}

TEST_F(ResolveTest, ExactNameFirstAndAmbiguityIsNotAMatch) {
  Touch("Door.Sys", "a");
  Touch("DOOR.SYS", "b");
  EXPECT_EQ(platform::ResolveExisting("DOOR.SYS"), fs::path("DOOR.SYS"));
  EXPECT_EQ(platform::ResolveExisting("Door.Sys"), fs::path("Door.Sys"));
  // Both files match when case is ignored and neither is exact, so no choice is made between them.
  EXPECT_EQ(platform::ResolveExisting("door.sys"), std::nullopt);
}

TEST_F(ResolveTest, ForWrite) {
  fs::create_directories("Gen");
  Touch("Gen/TopList.Ans");
  EXPECT_EQ(platform::ResolveForWrite("GEN\\TOPLIST.ANS"), fs::path("Gen/TopList.Ans"));
  // The directory takes its spelling from disk while the new file keeps the given one. A missing
  // directory is error 76, a path that ends without a file name 64.
  EXPECT_EQ(platform::ResolveForWrite("gen\\new.ans"), fs::path("Gen/new.ans"));
  EXPECT_EQ(ErrorOf([] { platform::ResolveForWrite("nodir\\new.ans"); }), 76);
  EXPECT_EQ(ErrorOf([] { platform::ResolveForWrite("gen\\"); }), 64);
}

using FileIoTest = TempDir;

TEST_F(FileIoTest, AtomicRewriteLeavesNoTemporaryFile) {
  Touch("VARN.SCR", "old contents");
  platform::WriteFileAtomic("VARN.SCR", "new\r\ncontents\r\n");
  EXPECT_EQ(platform::ReadWholeFile("VARN.SCR"), "new\r\ncontents\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
}

// A writer killed before its rename leaves its temporary file; the next rewrite of the
// same file removes it once its process is gone and it is a minute old, and only then.
TEST_F(FileIoTest, AtomicRewriteRemovesTemporariesOfKilledWriters) {
  // Until waitpid reaps it, the ended child would remain a zombie whose process id still exists.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process id that no longer exists
  const std::string dead = ".VARN.SCR." + std::to_string(child) + ".0.tmp";
  const std::string dead_fresh = ".VARN.SCR." + std::to_string(child) + ".1.tmp";
  // The parent process is sure to be running and is not the writer itself. Each of the last three
  // names misses one condition for removal: dead_fresh is too young, alive has a living process,
  // other belongs to a different file.
  const std::string alive = ".VARN.SCR." + std::to_string(getppid()) + ".0.tmp";
  const std::string other = ".VARN.USR." + std::to_string(child) + ".0.tmp";
  for (const auto& name : {dead, dead_fresh, alive, other}) Touch(name, "torn");
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const auto& name : {dead, alive, other}) fs::last_write_time(name, old);

  platform::WriteFileAtomic("VARN.SCR", "new");
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(dead_fresh));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(platform::ReadWholeFile("VARN.SCR"), "new");
}

TEST_F(FileIoTest, FailedAtomicWriteKeepsTheOldFile) {
  Touch("VARN.SCR", "old contents");
  // The target is a non-empty directory: the rename fails after the data is written.
  fs::create_directories("VARN.WIN/inside");
  // A plain file cannot be renamed onto a directory, which gives 75; a missing parent directory
  // gives 76.
  EXPECT_EQ(ErrorOf([] { platform::WriteFileAtomic("VARN.WIN", "data"); }), 75);
  EXPECT_EQ(ErrorOf([] { platform::WriteFileAtomic("missing/VARN.SCR", "data"); }), 76);
  EXPECT_EQ(platform::ReadWholeFile("VARN.SCR"), "old contents");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 2);  // VARN.SCR and the directory, no temporary file
}

TEST_F(FileIoTest, DiskFullIsErrorSixtyOne) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Every write to this device fails with ENOSPC.
  EXPECT_EQ(ErrorOf([] { platform::AppendToFile("/dev/full", "x"); }), 61);
}

// The disk fills up in the middle of an append (a file-size limit stands in for it):
// the part written is cut back off, so no record is left half there.
TEST_F(FileIoTest, AnAppendThatCannotCompleteIsUndone) {
  const std::string old_log = "\"12-22-2026\",\"Ann\",1\r\n";
  Touch("VARN.USR", old_log);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default the signal sent on passing the size limit kills the process; ignored, it lets the
    // write return an error.
    signal(SIGXFSZ, SIG_IGN);
    // The old log has 22 bytes, so the limit is 28 and just 6 bytes of the 22-byte record fit.
    // This is set in a child because the lowered limit would also bind the later tests.
    const rlimit limit{old_log.size() + 6, old_log.size() + 6};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    try {
      platform::AppendToFile("VARN.USR", "\"12-22-2026\",\"Bob\",1\r\n");
    } catch (const BasicError& e) {
      // Exit status 0 means the expected error, 2 another error number, 1 no error at all and 3 a
      // failed setup.
      _exit(e.number() == 61 ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(platform::ReadWholeFile("VARN.USR"), old_log);
}

// A drop file the BBS reads back is replaced where the BBS reads it: through a link to
// the node's file, in place when it has other names, never when the door may not write it.
TEST_F(FileIoTest, ReplacingAFileKeepsItsLinks) {
  fs::create_directory("node1");
  Touch("node1/DOOR.SYS", "old");
  fs::create_symlink("node1/DOOR.SYS", "DOOR.SYS");
  fs::create_symlink("DOOR.SYS", "CHAINED.SYS");
  // A rename onto DOOR.SYS would turn the link into a plain file and leave the node's file old, so
  // the write has to reach the link's target.
  platform::ReplaceFileContents("DOOR.SYS", "new");
  EXPECT_TRUE(fs::is_symlink("DOOR.SYS"));
  EXPECT_EQ(platform::ReadWholeFile("node1/DOOR.SYS"), "new");
  platform::ReplaceFileContents("CHAINED.SYS", "newer");
  EXPECT_TRUE(fs::is_symlink("CHAINED.SYS"));
  EXPECT_EQ(platform::ReadWholeFile("node1/DOOR.SYS"), "newer");

  Touch("TWO.SYS", "a long old text");
  fs::create_hard_link("TWO.SYS", "OTHER.NAME");
  // Both names share one file, and a rename would part them. The new text is shorter than the old,
  // so this also shows that the rest is cut off.
  platform::ReplaceFileContents("TWO.SYS", "short");
  EXPECT_EQ(platform::ReadWholeFile("OTHER.NAME"), "short");
  EXPECT_EQ(fs::hard_link_count("TWO.SYS"), 2u);

  platform::ReplaceFileContents("NEW.SYS", "made");
  EXPECT_EQ(platform::ReadWholeFile("NEW.SYS"), "made");
}

TEST_F(FileIoTest, AFileTheProgramMayNotWriteIsLeftAlone) {
  Touch("DOOR.SYS", "the BBS's");
  ASSERT_EQ(chmod("DOOR.SYS", 0444), 0);
  // In a directory anyone may write, as a shared node directory may be.
  ASSERT_EQ(chmod(".", 0777), 0);
  // Write permission on the directory is enough to rename a new file over a read-only one, so the
  // refusal has to come from the file's own mode.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root may write despite the mode, so it becomes an ordinary user first. The group changes
    // before the user, since afterwards the right to change it is gone.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    try {
      platform::ReplaceFileContents("DOOR.SYS", "the door's");
    } catch (const BasicError& e) {
      _exit(e.number() == 70 ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(platform::ReadWholeFile("DOOR.SYS"), "the BBS's");
}

// Whole-file rewrites as root and as another user: who owns the file, and its mode,
// after the rewrite. Each case runs in a child process as the user it names.
struct OwnerCase {
  const char* name;
  uid_t file_uid;    // the file's owner before the rewrite
  gid_t file_gid;    // and its group
  mode_t file_mode;  // and its mode
  uid_t writer;      // who rewrites it (0 root)
  bool in_place;     // ReplaceFileContents (the drop file) rather than WriteFileAtomic
  int error;         // the error number of a refusal; 0 when the rewrite goes through
  uid_t uid_after;   // who owns the file afterwards
  gid_t gid_after;
};

constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kDaemonGroup = 1;

const OwnerCase kOwnerCases[] = {
    // varnkill by hand as root over the BBS's user's files: they stay that user's.
    {"RootKeepsTheUsersFile", kNobody, kNogroup, 0640, 0, false, 0, kNobody, kNogroup},
    {"RootKeepsAPrivateFile", kNobody, kNogroup, 0600, 0, false, 0, kNobody, kNogroup},
    {"RootKeepsAnotherGroup", kNobody, kDaemonGroup, 0660, 0, false, 0, kNobody, kDaemonGroup},
    {"RootKeepsADropFile", kNobody, kNogroup, 0600, 0, true, 0, kNobody, kNogroup},
    // The user's own file, its mode whatever the umask.
    {"TheUsersOwnFile", kNobody, kNogroup, 0604, kNobody, false, 0, kNobody, kNogroup},
    // A group the user is not in: the file stays the user's, in the user's group.
    {"AGroupTheUserIsNotIn", kNobody, kDaemonGroup, 0644, kNobody, false, 0, kNobody, kNogroup},
    // Another user's file, writable by all in a directory all may write: a rename would
    // take it from its owner. Refused, and left as it is.
    {"AnotherUsersFileIsRefused", kDaemon, kDaemonGroup, 0666, kNobody, false, 70, kDaemon,
     kDaemonGroup},
    // The BBS's drop file, which the door may write: rewritten in place, still the BBS's.
    {"AnotherUsersDropFileInPlace", kDaemon, kDaemonGroup, 0666, kNobody, true, 0, kDaemon,
     kDaemonGroup},
};

class OwnerTest : public TempDir, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerTest, ARewriteKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const OwnerCase& c = GetParam();
  ASSERT_EQ(chmod(".", 0777), 0);
  Touch("VARN.SCR", "old");
  ASSERT_EQ(chown("VARN.SCR", c.file_uid, c.file_gid), 0);
  ASSERT_EQ(chmod("VARN.SCR", c.file_mode), 0);

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    umask(077);  // a root's or sysop's umask: the file's own mode counts, not this
    if (c.writer != 0 &&
        (setgroups(0, nullptr) != 0 || setgid(c.writer) != 0 || setuid(c.writer) != 0))
      _exit(3);
    std::string message;
    int code = 0;
    try {
      if (c.in_place)
        platform::ReplaceFileContents("VARN.SCR", "new");
      else
        platform::WriteFileAtomic("VARN.SCR", "new");
    } catch (const BasicError& e) {
      code = e.number();
      message = e.what();
    }
    (void)!write(pipe_fds[1], message.data(), message.size());
    _exit(code);
  }
  close(pipe_fds[1]);
  std::string message;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;)
    message.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), c.error) << message;

  struct stat st {};
  ASSERT_EQ(stat("VARN.SCR", &st), 0);
  EXPECT_EQ(st.st_uid, c.uid_after);
  EXPECT_EQ(st.st_gid, c.gid_after);
  EXPECT_EQ(st.st_mode & 07777, c.file_mode);
  EXPECT_EQ(platform::ReadWholeFile("VARN.SCR"), c.error == 0 ? "new" : "old");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1) << "a temporary file was left";
  if (c.error != 0) {
    // One line that says whose file it is and who should run the program.
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find("belongs to daemon"), std::string::npos) << message;
    EXPECT_NE(message.find("run this as daemon (or as root)"), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Rewrites, OwnerTest, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Root's new files in the BBS user's directory (VARN.BAK by a varnkill run by hand, the
// error log of a door run as root) are that user's: the user's own runs go on rewriting
// and appending to them. In root's own directory they stay root's.
TEST_F(FileIoTest, RootsNewFilesInAUsersDirectoryAreThatUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  fs::create_directory("bbs");
  ASSERT_EQ(chown("bbs", kNobody, kNogroup), 0);
  platform::WriteFileAtomic("bbs/VARN.BAK", "backup");
  platform::AppendToFile("bbs/LINTEL.ERR", "line\r\n");
  platform::AppendToFile("bbs/LINTEL.ERR", "line\r\n");
  platform::WriteFileAtomic("ROOTS.DAT", "root's");
  for (const char* name : {"bbs/VARN.BAK", "bbs/LINTEL.ERR", "ROOTS.DAT"}) {
    struct stat st {};
    ASSERT_EQ(stat(name, &st), 0) << name;
    const bool users = std::string(name).rfind("bbs/", 0) == 0;
    EXPECT_EQ(st.st_uid, users ? kNobody : 0u) << name;
    EXPECT_EQ(st.st_gid, users ? kNogroup : 0u) << name;
  }
  EXPECT_EQ(platform::ReadWholeFile("bbs/LINTEL.ERR"), "line\r\nline\r\n");
}

TEST_F(FileIoTest, ErrorNumbers) {
  EXPECT_EQ(ErrorOf([] { platform::ReadWholeFile("NOFILE.DAT"); }), 53);
  EXPECT_EQ(ErrorOf([] { platform::ReadWholeFile("nodir/NOFILE.DAT"); }), 76);
  Touch("plain");
  EXPECT_EQ(ErrorOf([] { platform::ReadWholeFile("plain/x"); }), 76);
  EXPECT_EQ(ErrorOf([] { platform::WriteAt("NOFILE.DAT", 0, "x"); }), 53);
  // The name exceeds the system's length limit, which counts as a bad file name rather than a
  // missing file.
  EXPECT_EQ(ErrorOf([] { platform::ReadWholeFile(std::string(5000, 'a')); }), 64);
  EXPECT_EQ(platform::ErrorNumberFromErrno(ENOSPC), 61);
  EXPECT_EQ(platform::ErrorNumberFromErrno(EDQUOT), 61);
  EXPECT_EQ(platform::ErrorNumberFromErrno(EACCES), 70);
  EXPECT_EQ(platform::ErrorNumberFromErrno(EROFS), 70);
  EXPECT_EQ(platform::ErrorNumberFromErrno(EIO), 57);
  EXPECT_EQ(platform::ErrorNumberFromErrno(EBADF), 75);
}

TEST_F(FileIoTest, AppendReadAtWriteAtRemove) {
  platform::AppendToFile("LINTEL.ERR", "one\r\n");
  platform::AppendToFile("LINTEL.ERR", "two\r\n");
  EXPECT_EQ(platform::ReadWholeFile("LINTEL.ERR"), "one\r\ntwo\r\n");
  // Offsets count from 0 and "one\r\n" fills bytes 0 to 4, so this overwrites the second line in
  // place.
  platform::WriteAt("LINTEL.ERR", 5, "TWO");
  EXPECT_EQ(platform::ReadWholeFile("LINTEL.ERR"), "one\r\nTWO\r\n");
  EXPECT_EQ(platform::ReadAt("LINTEL.ERR", 5, 3), "TWO");
  // The file has 10 bytes: a read at 8 gives the 2 that remain, and one past the end gives an
  // empty string, not an error.
  EXPECT_EQ(platform::ReadAt("LINTEL.ERR", 8, 100), "\r\n");
  EXPECT_EQ(platform::ReadAt("LINTEL.ERR", 100, 4), "");
  platform::RemoveFile("LINTEL.ERR");
  // Removing a file that is already gone is no error.
  platform::RemoveFile("LINTEL.ERR");
  EXPECT_FALSE(fs::exists("LINTEL.ERR"));
}

TEST_F(FileIoTest, LineReaderTakesCrLfAndLf) {
  Touch("cfg", "first\r\nsecond\nthird\r\n\r\nlast");
  platform::LineReader reader("cfg");
  EXPECT_EQ(reader.Next(), "first");
  EXPECT_EQ(reader.Next(), "second");
  EXPECT_EQ(reader.Next(), "third");
  // An empty line is an empty string, distinct from the nullopt that marks the end.
  EXPECT_EQ(reader.Next(), "");
  EXPECT_FALSE(reader.AtEnd());
  // The last line counts even without a line end.
  EXPECT_EQ(reader.Next(), "last");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.Next(), std::nullopt);
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());

  // The trailing 0x1a is the DOS end-of-file mark: it ends the input and is not returned as a
  // line.
  Touch("dos", "a\r\nb\r\n\x1a");
  platform::LineReader dos("dos");
  EXPECT_EQ(dos.Next(), "a");
  EXPECT_EQ(dos.Next(), "b");
  EXPECT_TRUE(dos.AtEnd());
  EXPECT_EQ(dos.Next(), std::nullopt);
  EXPECT_EQ(ErrorOf([] { platform::LineReader missing("nothing"); }), 53);
}

}  // namespace
