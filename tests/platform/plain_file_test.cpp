// Plain files read within their bound: a FIFO, a link to /dev/zero, a sparse 4 GiB file
// and a directory are refused at once (nothing blocks, nothing large is read), a link
// only when asked, and appends never go through a link.
#include "platform/files/plain_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::PlainFileProblem;

// Each test gets a fixture object and a directory of its own, so the tests can use names such as
// small or victim again without meeting files left by another.
class PlainFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the six X's in place, so the pattern has to be a
    // writable string that ends in them.
    std::string pattern = (fs::temp_directory_path() / "varnok-plain-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes a symbolic link itself and not its target, so the links to /dev/zero and to
  // other files do no harm here.
  void TearDown() override { fs::remove_all(dir_); }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the caller's next line reads it.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

TEST_F(PlainFiles, WhatIsNoPlainFileWithinItsBoundIsRefusedAtOnce) {
  Write("small", "12345");
  // Nobody writes to this FIFO, so a reader that opened it in the ordinary blocking way would hang
  // the test instead of failing it.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_symlink(dir_ / "small", dir_ / "link");
  {
    const int fd = open((dir_ / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // off_t{4} makes the shift 64 bits wide. The size is 4294967296, whose low 32 bits are all
    // zero, so a size cut to 32 bits would look like an empty file and pass the bound.
    ASSERT_EQ(ftruncate(fd, off_t{4} << 30), 0);
    close(fd);
  }
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* name;
    platform::PlainFileOptions options;
    PlainFileProblem problem;
    const char* says;
  };
  // The two flags are given by position: the first lets a link be followed, the second accepts the
  // start of a file that is over the bound. With both set, a link to a device is still refused,
  // now for what it points to.
  const Case cases[] = {
      {"fifo", {}, PlainFileProblem::kNotPlain, "is not a plain file (a FIFO)"},
      {"fifo", {true, true}, PlainFileProblem::kNotPlain, "is not a plain file (a FIFO)"},
      {"zero", {}, PlainFileProblem::kLink, "is a symbolic link"},
      {"zero", {true, true}, PlainFileProblem::kNotPlain, "(a character device)"},
      {"link", {}, PlainFileProblem::kLink, "is a symbolic link"},
      {"sparse", {}, PlainFileProblem::kTooLarge, "is larger than 65536 bytes"},
      {"folder", {}, PlainFileProblem::kNotPlain, "(a directory)"},
      {"missing", {}, PlainFileProblem::kMissing, "no file"},
  };
  for (const Case& c : cases) {
    try {
      // A read that returns goes on to the failure below; an exception of another type is not
      // caught here and fails the test too.
      platform::ReadPlainFile(dir_ / c.name, 65536, c.options);
      ADD_FAILURE() << c.name << " read";
    } catch (const platform::PlainFileError& e) {
      EXPECT_EQ(e.problem(), c.problem) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A sparse file asked for its start gives that much and no more.
  EXPECT_EQ(platform::ReadPlainFile(dir_ / "sparse", 100, {false, true}).bytes,
            std::string(100, '\0'));
  EXPECT_EQ(platform::ReadPlainFile(dir_ / "link", 5, {true, false}).bytes, "12345");
  EXPECT_FALSE(platform::ReadPlainFileIfThere(dir_ / "missing", 5).has_value());
  // A missing name is the case that becomes an empty optional; a name that exists but is not a
  // plain file still throws.
  EXPECT_THROW(platform::ReadPlainFileIfThere(dir_ / "fifo", 5), platform::PlainFileError);
}

TEST_F(PlainFiles, TheBoundAndWhatTheFileWas) {
  Write("small", "12345");
  // The bound is inclusive: 5 bytes pass a bound of 5 and are refused at 4, unless the second flag
  // asks for the first 4.
  const platform::PlainFile file = platform::ReadPlainFile(dir_ / "small", 5);
  EXPECT_EQ(file.bytes, "12345");
  EXPECT_EQ(file.facts.size, 5);
  EXPECT_EQ(file.facts.owner, geteuid());
  EXPECT_EQ(file.facts.links, 1u);
  EXPECT_TRUE(file.facts.SameFile(*platform::FactsOfName(dir_ / "small")));
  EXPECT_THROW(platform::ReadPlainFile(dir_ / "small", 4), platform::PlainFileError);
  EXPECT_EQ(platform::ReadPlainFile(dir_ / "small", 4, {false, true}).bytes, "1234");
  // Files of /proc say they are empty and are read all the same.
  EXPECT_EQ(platform::ReadPlainFile("/proc/sys/kernel/random/boot_id", 100).bytes.size(), 37u);
}

TEST_F(PlainFiles, AppendsGoThroughNoLink) {
  // The directory starts empty, so the first append also has to create the file.
  platform::AppendToPlainFile(dir_ / "log", "one\r\n");
  platform::AppendToPlainFile(dir_ / "log", "two\r\n");
  std::ifstream in(dir_ / "log", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\r\ntwo\r\n");
  Write("victim", "kept");
  fs::create_symlink(dir_ / "victim", dir_ / "linked.log");
  EXPECT_THROW(platform::AppendToPlainFile(dir_ / "linked.log", "x"), platform::PlainFileError);
  // The target is read back because a refusal that came after the write would throw just the same.
  std::ifstream victim(dir_ / "victim", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "kept");
  ASSERT_EQ(mkfifo((dir_ / "fifo.log").c_str(), 0600), 0);
  EXPECT_THROW(platform::AppendToPlainFile(dir_ / "fifo.log", "x"), platform::PlainFileError);
}

}  // namespace
