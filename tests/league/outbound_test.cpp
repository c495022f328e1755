// The BSO outbound as binkd reads it, the busy flag, flow files, and VARNLEAG.CFG.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <string>

#include "league/files/config.h"
#include "league/files/failure.h"
#include "league/mail/inbound.h"
#include "league/mail/outbound.h"
#include "tests/league/league_fixture.h"

namespace {

namespace fs = std::filesystem;
using league_test::ReadBytes;
using league_test::WriteBytes;

// The expected stem carries no extension: the flow and busy file names are this path with ".flo",
// ".bsy" and the like put behind it.
struct StemCase {
  league::Address node;
  const char* stem;
};

// Net and node make the file name as four hex digits each: 100 is 0x64, so 21:1/100 gives
// 00010064, and 5020/52 gives 139c0034. A zone other than the home zone, 21 here, is put behind
// the folder name in at least three hex digits: 2 gives ".002", 1000 gives ".3e8". A point gets a
// file of its own, eight hex digits, in a folder named for its boss node with ".pnt".
TEST(Outbound, NodeNamesAsBinkdHasThem) {
  const StemCase cases[] = {
      {{21, 1, 100, 0}, "/ftn/outb/00010064"},
      {{21, 4095, 32767, 0}, "/ftn/outb/0fff7fff"},
      {{21, 1, 101, 3}, "/ftn/outb/00010065.pnt/00000003"},
      {{2, 5020, 52, 0}, "/ftn/outb.002/139c0034"},
      {{1000, 1, 2, 0}, "/ftn/outb.3e8/00010002"},
  };
  // Compared as paths, with the stem printed on failure, since the cases have no names of their
  // own.
  for (const StemCase& c : cases)
    EXPECT_EQ(league::NodeStem("/ftn/outb", 21, c.node), fs::path(c.stem)) << c.stem;
  // With a slash at its end the folder must still take the zone suffix on its own name, giving
  // "outb.002" and no ".002" below "outb".
  EXPECT_EQ(league::NodeStem("/ftn/outb/", 21, {2, 1, 1, 0}), fs::path("/ftn/outb.002/00010001"));
  EXPECT_EQ(league::FlowExtension(league::Flavour::kNormal), ".flo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kCrash), ".clo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kHold), ".hlo");
  EXPECT_EQ(league::FlowExtension(league::Flavour::kDirect), ".dlo");
}

// Gives each test an empty folder of its own, so that flags and flow files left by one test can't
// decide another.
class OutboundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp puts the real name over the six X's in this same buffer, so it must be a writable
    // string, and dir_ is set from it after the call.
    std::string pattern = (fs::temp_directory_path() / "varnok-bso-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The flag is a file that stands as long as the BusyFlag object lives. The inner block ends that
// life, and the check after it sees the file gone.
TEST_F(OutboundFiles, BusyFlagIsExclusiveAndGoesAway) {
  const fs::path stem = dir_ / "outb.002" / "00010064";  // the folder is made
  {
    auto flag = league::BusyFlag::TryTake(stem);
    ASSERT_TRUE(flag.has_value());
    EXPECT_TRUE(fs::exists(stem.string() + ".bsy"));
    // The blank after "varnleague" belongs to the format: process id, program, then the id of the
    // boot, which the stale tests below write by hand.
    EXPECT_NE(ReadBytes(stem.string() + ".bsy").find(std::to_string(getpid()) + " varnleague "),
              std::string::npos);
    EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());  // ours and alive: busy
  }
  EXPECT_FALSE(fs::exists(stem.string() + ".bsy"));
  // A live mailer's flag is left alone (binkd's holds its process id).
  WriteBytes(stem.string() + ".bsy", std::to_string(getpid()) + "\n");
  // This text has a process id and no "varnleague", and the process is this test itself, so it
  // surely runs and the flag holds.
  EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());
  WriteBytes(stem.string() + ".bsy", "");
  // An empty flag names nobody to look for. Being just written it counts as held, and the refusal
  // must leave the file standing.
  EXPECT_FALSE(league::BusyFlag::TryTake(stem).has_value());
  EXPECT_TRUE(fs::exists(stem.string() + ".bsy"));
}

// Both flags carry our own program name. The first is stale by its process, the second by its boot
// id alone.
TEST_F(OutboundFiles, AStaleFlagOfOursIsTakenOver) {
  const fs::path stem = dir_ / "00010064";
  // Of a process that no longer runs (a child that has ended), on this boot.
  const pid_t child = fork();
  // _exit, not exit: the child shares the test program's buffers and exit handlers, and must not
  // flush or run them a second time.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, the ended child keeps its entry in the process table. After this its
  // id names no process.
  waitpid(child, nullptr, 0);
  // The kernel ends the id with a newline, which has to go before the id is put into the flag's
  // line.
  const std::string boot = common::Trim(ReadBytes("/proc/sys/kernel/random/boot_id"));
  WriteBytes(stem.string() + ".bsy", std::to_string(child) + " varnleague " + boot + "\n");
  // The flag taken here is a temporary and is given back at the end of this statement, so the next
  // flag text is written to a free name.
  EXPECT_TRUE(league::BusyFlag::TryTake(stem).has_value());
  // Of another boot: stale whatever process id it names (this one's, say).
  WriteBytes(stem.string() + ".bsy", std::to_string(getpid()) + " varnleague other-boot\n");
  EXPECT_TRUE(league::BusyFlag::TryTake(stem).has_value());
  // Taking over a stale flag must end like any other taking, with no file left behind.
  EXPECT_FALSE(fs::exists(stem.string() + ".bsy"));
}

// Children that stand for the processes a flag may name.
class Processes {
 public:
  // Forks the three children in turn and returns when each is in its state, so a test can use the
  // ids at once without sleeping.
  Processes() {
    // One that has ended and been reaped.
    dead_ = fork();
    if (dead_ == 0) _exit(0);
    // Waiting reaps the child, so that no process has this id any more.
    waitpid(dead_, nullptr, 0);
    // One that has ended and not been reaped: a zombie still answers kill(pid, 0).
    zombie_ = fork();
    if (zombie_ == 0) _exit(0);
    siginfo_t info{};
    // WEXITED waits until the child has ended, and WNOWAIT leaves it unreaped. A plain waitpid
    // would turn this zombie into a second dead process.
    waitid(P_PID, static_cast<id_t>(zombie_), &info, WEXITED | WNOWAIT);
    // One that runs, started now.
    int fds[2];
    if (pipe(fds) != 0) return;
    live_ = fork();
    if (live_ == 0) {
      // The child must drop its copy of the writing end: while it held one, its own read would
      // never see the end of the pipe.
      close(fds[1]);
      char byte;
      (void)!read(fds[0], &byte, 1);
      _exit(0);
    }
    // The parent keeps the writing end alone. It never writes to it; holding it open is what keeps
    // the child in its read.
    close(fds[0]);
    hold_ = fds[1];
  }
  // Closing the pipe comes first, as that ends the child's read and lets it exit. Waiting for it
  // before the close would hang. The zombie is reaped here too.
  ~Processes() {
    close(hold_);
    waitpid(live_, nullptr, 0);
    waitpid(zombie_, nullptr, 0);
  }
  pid_t dead() const { return dead_; }
  pid_t zombie() const { return zombie_; }
  // Its start lies later than the time given to a "young" flag, which is how a process id used
  // again is told from the writer of the flag.
  pid_t started_now() const { return live_; }

 private:
  pid_t dead_ = -1, zombie_ = -1, live_ = -1;
  int hold_ = -1;
};

// Seconds since 1970 at which the machine booted, from the "btime" line. The newline in the search
// ties it to the start of a line, and 7 is the length of "\nbtime ", so the number begins right
// there; strtoll stops at the line's end.
int64_t BootTime() {
  const std::string stat = ReadBytes("/proc/stat");
  return std::strtoll(stat.c_str() + stat.find("\nbtime ") + 7, nullptr, 10);
}

// The flag's time set to `seconds` since 1970 (of the name itself, a link as a link).
void SetTime(const fs::path& path, int64_t seconds) {
  // Access and modification time get the same whole second.
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Each case writes one flag, sets its time and asks JudgeBusyFlag. Where the judging time is now,
// TryTake must then come to the same result, so the verdict and the taking can't drift apart.
TEST_F(OutboundFiles, WhichBusyFlagsAreStale) {
  const Processes processes;
  const std::string boot_id = common::Trim(ReadBytes("/proc/sys/kernel/random/boot_id"));
  const int64_t now = time(nullptr);
  // In seconds, like the file times: the bound of 12 hours is 43200.
  const int64_t hour = 3600;
  enum Kind { kText, kFifo, kZeroLink };
  // The age rule is judged at a later instant (`judged_after` seconds from now): the
  // machine may have booted less than 12 hours ago, and a flag of before its boot is stale
  // by the other rule. A flag judged now is also offered to TryTake.
  const int64_t young = std::max(now - 60, BootTime() + 10);
  // One minute past the bound, 43260 seconds. The case within the bound uses 43140, so the two
  // close in on the limit from both sides.
  const int64_t past_bound = 12 * hour + 60;
  // One flag to judge. `holder` is a part of the text the verdict must give, so the reason is
  // checked along with the result.
  struct Case {
    const char* name;
    Kind kind;
    std::string text;
    int64_t written;  // seconds since 1970
    // Anything but 0 keeps the case from TryTake, which is given no time to judge by.
    int64_t judged_after;
    bool stale;
    const char* holder;
  };
  const std::string self = std::to_string(getpid());
  // The table sets the rules against each other. A live process keeps its flag, but not past 12
  // hours and not when the flag is older than the boot. A process that began after the flag was
  // written is another one with the same id. A flag that names no process is held until the age
  // bound.
  const Case cases[] = {
      {"binkd's, live", kText, self + "\n", now, 0, false, "process "},
      {"binkd's, gone", kText, std::to_string(processes.dead()) + "\n", now, 0, true,
       "which no longer runs"},
      {"binkd's, a zombie", kText, std::to_string(processes.zombie()) + "\n", now, 0, true,
       "which no longer runs"},
      {"binkd's, its id taken since", kText, std::to_string(processes.started_now()) + "\n", young,
       0, true, "which started after the flag was written"},
      {"binkd's, live, past the bound", kText, self + "\n", now, past_bound, true,
       "older than 12 hours"},
      {"ours, live", kText, self + " varnleague " + boot_id + "\n", now, 0, false, "process "},
      {"ours, gone", kText, std::to_string(processes.dead()) + " varnleague " + boot_id + "\n", now,
       0, true, "which no longer runs"},
      {"ours, of another boot", kText, self + " varnleague other-boot\n", now, 0, true,
       "of another boot"},
      {"any, of before the boot", kText, self + "\n", BootTime() - 60, 0, true,
       "before this machine's boot"},
      {"empty, young", kText, "", young, 0, false, "names no process"},
      {"empty, within the bound", kText, "", now, 12 * hour - 60, false, "names no process"},
      {"empty, past the bound", kText, "", now, past_bound, true, "older than 12 hours"},
      {"other text, young", kText, "BinkIT session\n", now, 0, false, "names no process"},
      {"a FIFO, young", kFifo, "", now, 0, false, "names no process (a FIFO)"},
      {"a FIFO, past the bound", kFifo, "", now, past_bound, true, "older than 12 hours"},
      {"a link to /dev/zero, young", kZeroLink, "", now, 0, false,
       "names no process (a symbolic link)"},
  };
  const fs::path flag = dir_ / "00010064.bsy";
  for (const Case& c : cases) {
    std::error_code ec;
    // The error code takes the place of an exception, and a missing file is expected here: in the
    // first round, and after a flag that was taken over and given back.
    fs::remove(flag, ec);
    if (c.kind == kText) WriteBytes(flag, c.text);
    if (c.kind == kFifo) {
      ASSERT_EQ(mkfifo(flag.c_str(), 0600), 0);
    }
    if (c.kind == kZeroLink) fs::create_symlink("/dev/zero", flag);
    // Has to come after the file is made, since making it stamps it with the present time.
    SetTime(flag, c.written);
    // The file stays as it was written; only the instant of judging is moved. A flag of now judged
    // 43260 seconds later is past the bound.
    const league::FlagVerdict verdict = league::JudgeBusyFlag(flag, now + c.judged_after);
    EXPECT_EQ(verdict.stale, c.stale) << c.name << ": " << verdict.holder;
    EXPECT_NE(verdict.holder.find(c.holder), std::string::npos) << c.name << ": " << verdict.holder;
    if (c.judged_after != 0) continue;
    // A stale one is taken over, any other one left alone; nothing blocks on it.
    std::string holder;
    // The stem goes in without ".bsy", and the flag looked at is the same file as `flag`. For the
    // FIFO and the link to /dev/zero an ordinary read to the end would hang here.
    auto taken = league::BusyFlag::TryTake(dir_ / "00010064", &holder);
    EXPECT_EQ(taken.has_value(), c.stale) << c.name;
    if (!taken) {
      // A refusal must pass on the judge's own words, as these tell the user who holds the node.
      EXPECT_EQ(holder, verdict.holder) << c.name;
    }
  }
}

// Listing the same file again changes nothing, so a run that is repeated doesn't make the mailer
// send a file twice.
TEST_F(OutboundFiles, AFileIsListedOnce) {
  const fs::path flow = dir_ / "00010064.flo";
  WriteBytes(flow, "^/other/file.pkt");  // the mailer's last line has no end
  // The line end that is missing must be put in before the new line. Otherwise the two paths would
  // run together into one name, and neither file would be found.
  league::ListInFlowFile(flow, dir_ / "a.vls");
  league::ListInFlowFile(flow, dir_ / "a.vls");
  league::ListInFlowFile(flow, dir_ / "b.vlt");
  // "^" in front of a path tells the mailer to delete the file once it is sent.
  EXPECT_EQ(ReadBytes(flow), "^/other/file.pkt\n^" + (dir_ / "a.vls").string() + "\n^" +
                                 (dir_ / "b.vlt").string() + "\n");
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "b.vlt"));
  EXPECT_FALSE(league::FlowFileLists(flow, dir_ / "c.vlt"));
  // A line the mailer wrote another way ("#" truncate, no prefix) counts as listed.
  WriteBytes(flow, "#" + (dir_ / "a.vls").string() + "\r\n" + (dir_ / "c.vlt").string() + "\n");
  // Found only if both the "#" in front and the carriage return behind are left out of the
  // comparison.
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "a.vls"));
  EXPECT_TRUE(league::FlowFileLists(flow, dir_ / "c.vlt"));
}

// Each of the three flow file calls must refuse each odd kind of file with its reason. Following a
// link would read or change a file elsewhere, and a FIFO or /dev/zero could keep the program
// waiting or reading for ever.
TEST_F(OutboundFiles, AFlowFileIsAPlainFileOfOneName) {
  WriteBytes(dir_ / "secret", "the BBS user's own file\n");
  const fs::path flow = dir_ / "00010064.flo";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing and are given the folder and
    // the flow path.
    void (*make)(const fs::path& dir, const fs::path& flow);
    const char* says;
  };
  const Case cases[] = {
      {"a hard link to another file",
       [](const fs::path& dir, const fs::path& flow) {
         // A hard link looks like a plain file in every way but its link count, which is now 2.
         fs::create_hard_link(dir / "secret", flow);
       },
       "has other names (hard links)"},
      {"a symbolic link",
       [](const fs::path& dir, const fs::path& flow) { fs::create_symlink(dir / "secret", flow); },
       "is a symbolic link"},
      {"a link to /dev/zero",
       [](const fs::path&, const fs::path& flow) { fs::create_symlink("/dev/zero", flow); },
       "is a symbolic link"},
      {"a FIFO", [](const fs::path&, const fs::path& flow) { mkfifo(flow.c_str(), 0600); },
       "is not a plain file (a FIFO)"},
      {"sparse, 4 GiB",
       [](const fs::path&, const fs::path& flow) {
         // ftruncate sets the size without writing data, so the file takes next to no disk space.
         // 4 << 30 is 4294967296 bytes, 1024 times the bound; off_t{4} keeps the shift out of int,
         // where it would overflow.
         const int fd = open(flow.c_str(), O_WRONLY | O_CREAT, 0600);
         (void)!ftruncate(fd, off_t{4} << 30);
         close(fd);
       },
       "is larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // Takes away the name alone: for a link, what it points to stays.
    fs::remove(flow, ec);
    c.make(dir_, flow);
    // The three calls run on the same file without making it anew, so a refusal must leave it as
    // it was for the next call.
    for (int call = 0; call < 3; ++call) {
      try {
        if (call == 0) league::ListInFlowFile(flow, dir_ / "a.vls");
        if (call == 1) league::FlowFileLists(flow, dir_ / "a.vls");
        if (call == 2) league::UnlistFromFlowFile(flow, dir_ / "a.vls");
        // Reached only when the chosen call didn't throw.
        ADD_FAILURE() << c.name << " taken (" << call << ")";
      } catch (const league::Failure& f) {
        EXPECT_NE(std::string(f.what()).find(c.says), std::string::npos)
            << c.name << ": " << f.what();
      }
    }
  }
  // The hard link and the first symbolic link both led to this file, so a write through either
  // would show here.
  EXPECT_EQ(ReadBytes(dir_ / "secret"), "the BBS user's own file\n");
}

// The mailer may run as another user who shares the outbound folder's group, so what is put there
// has to carry that group, and group write where the umask lets it.
TEST_F(OutboundFiles, FilesForTheMailerTakeTheUmaskAndTheFoldersGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder a group of its own";
  const gid_t group = 64999;  // no group of this process's
  // An owner of -1 leaves the owner as it is; only the group changes.
  ASSERT_EQ(chown(dir_.c_str(), static_cast<uid_t>(-1), group), 0);
  // With 002 a file asked for as 0666 comes out as 0664 and a folder asked for as 0777 as 0775.
  // The umask belongs to the whole process, so the old one is kept to be put back.
  const mode_t old_umask = umask(002);
  const auto mode_and_group = [](const fs::path& path) {
    // lstat looks at the name itself, and the mask 07777 keeps the set-id and sticky bits, so a
    // stray one fails the comparison as well.
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return std::pair<mode_t, gid_t>(st.st_mode & 07777, st.st_gid);
  };
  league::PutBytesAs(dir_ / "packet.vls", "bytes", league::FileMode::kShared);
  league::ListInFlowFile(dir_ / "00010064.flo", dir_ / "packet.vls");
  // The second listing adds to a flow file that exists, and leaves a line to remain when the first
  // is taken out below.
  league::ListInFlowFile(dir_ / "00010064.flo", dir_ / "other.vls");
  {
    auto flag = league::BusyFlag::TryTake(dir_ / "00010064");
    ASSERT_TRUE(flag.has_value());
    // Looked at inside the block, while the flag is held; at its end the file is gone.
    EXPECT_EQ(mode_and_group(flag->path()), std::make_pair(mode_t{0664}, group));
  }
  // Neither folder exists yet, so this makes two levels.
  league::MakeFolders(dir_ / "outb.002" / "00010065.pnt");
  EXPECT_EQ(mode_and_group(dir_ / "outb.002" / "00010065.pnt"),
            std::make_pair(mode_t{0775}, group));
  // Must run before the umask is put back: under 002 a shared file gets 0664, so the 0644 expected
  // below shows that kOwn withholds group write by itself.
  league::PutBytesAs(dir_ / "own", "bytes", league::FileMode::kOwn);
  umask(old_umask);
  EXPECT_EQ(mode_and_group(dir_ / "packet.vls"), std::make_pair(mode_t{0664}, group));
  EXPECT_EQ(mode_and_group(dir_ / "00010064.flo"), std::make_pair(mode_t{0664}, group));
  EXPECT_EQ(mode_and_group(dir_ / "own").first, mode_t{0644});
  // A flow file rewritten keeps the mode and group it had.
  ASSERT_EQ(chmod((dir_ / "00010064.flo").c_str(), 0660), 0);
  // Group 65000 and mode 0660 both differ from what a new file here would get (64999 and 0664), so
  // a rewrite that forgot the old values would show.
  ASSERT_EQ(chown((dir_ / "00010064.flo").c_str(), static_cast<uid_t>(-1), group + 1), 0);
  league::UnlistFromFlowFile(dir_ / "00010064.flo", dir_ / "packet.vls");
  EXPECT_EQ(ReadBytes(dir_ / "00010064.flo"), "^" + (dir_ / "other.vls").string() + "\n");
  EXPECT_EQ(mode_and_group(dir_ / "00010064.flo"), std::make_pair(mode_t{0660}, group + 1));
}

TEST_F(OutboundFiles, PutFilesAreWholeAndReplaceWhatStood) {
  WriteBytes(dir_ / "source", "the table");
  WriteBytes(dir_ / "target", "an older table");
  league::PutFileAs(dir_ / "source", dir_ / "target");
  // The new text, 9 bytes, is shorter than the old one of 14, so an overwrite in place without
  // cutting would leave a tail.
  EXPECT_EQ(ReadBytes(dir_ / "target"), "the table");
  league::PutBytesAs(dir_ / "other", "bytes", league::FileMode::kShared);
  EXPECT_EQ(ReadBytes(dir_ / "other"), "bytes");
  // The three are source, target and other: the source is copied, not moved.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u);  // no temporary file left
}

TEST_F(OutboundFiles, OnlyThisLeaguesPacketsAreTaken) {
  const std::string tag = league::PacketTag("Pyramid League");
  EXPECT_EQ(tag.size(), 8u);
  EXPECT_NE(tag, league::PacketTag("Other League"));
  // The parts are the tag, then zone, net and node, then the year and month run together: December
  // 2026 gives 202612.
  EXPECT_EQ(league::StandingsFileName("Pyramid League", {21, 1, 101, 0}, {2026, 12}),
            tag + "-21-1-101-202612.vls");
  // Three of these are to be taken: the plain name, the one with ".1" behind it and the one in
  // capitals. The rest each miss on one point, such as the extension, the tag, a ".tmp" ending, a
  // leading dot or a blank in the name.
  for (const std::string& name :
       {tag + "-21-1-101-202612.vls", tag + "-21-1-101-202612.vls.1",
        common::ToUpper(tag + "-21-1-101-202612.vls"), tag + "-21-1-101.vlt",
        league::PacketTag("Other League") + "-21-1-101-202612.vls", tag + "-x.vls.tmp",
        "." + tag + "-x.vls.1.tmp", tag + "-a b.vls", std::string("x.pkt"),
        tag + "-21-1-101-202612.hr"})
    WriteBytes(dir_ / name, "x");
  std::vector<std::string> taken;
  for (const auto& p : league::ListInbound(dir_, "Pyramid League", league::kStandingsExtension))
    taken.push_back(p.filename().string());
  // The order is part of what is checked: by bytes, capitals stand before small letters, and a
  // name before the same name with ".1".
  EXPECT_EQ(taken, (std::vector<std::string>{common::ToUpper(tag + "-21-1-101-202612.vls"),
                                             tag + "-21-1-101-202612.vls",
                                             tag + "-21-1-101-202612.vls.1"}));
}

TEST_F(OutboundFiles, InboundFilesAreReadWithinTheirBound) {
  WriteBytes(dir_ / "small", "12345");
  // The bound itself is allowed: 5 bytes pass a bound of 5 and are refused at 4.
  EXPECT_EQ(league::ReadBounded(dir_ / "small", 5), "12345");
  EXPECT_THROW(league::ReadBounded(dir_ / "small", 4), league::Refused);
  fs::create_symlink(dir_ / "small", dir_ / "link");
  // The file behind the link would fit in 100 bytes, so it is the link that is refused.
  EXPECT_THROW(league::ReadBounded(dir_ / "link", 100), league::Refused);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(league::ReadBounded(dir_ / "fifo", 100), league::Refused);  // never blocks
}

struct ConfigCase {
  const char* name;
  // A std::string and not a literal, since most texts are put together from kGood.
  std::string text;
  const char* error;  // nullptr: taken
};

const std::string kGood =
    "League Pyramid League\nAddress 21:1/101\nBoard Night Owl\nHub 21:1/100\n"
    "Outbound /ftn/outb\nInbound /ftn/in\n";

TEST(Config, TheSettingsAndTheirDefaults) {
  // Mixes what a user's editor may leave: CR LF ends, both comment signs, an empty line, a setting
  // name in any case and extra blanks.
  const league::LeagueConfig c = league::ParseConfig(
      "; a comment\r\n# another\r\n\r\n  league   Pyramid League  \r\nADDRESS 21:1/101.0\r\n"
      "Board Night Owl\r\nHub 21:1/100\r\nOutbound /ftn/outb\r\nInbound /ftn/in\r\n"
      "Flavour hold\r\nMembers members.txt\r\nOutboundZone 2\r\n");
  EXPECT_EQ(c.league, "Pyramid League");
  // Point 0 written out is the same address as none.
  EXPECT_EQ(c.address, (league::Address{21, 1, 101, 0}));
  EXPECT_EQ(c.board, "Night Owl");
  EXPECT_FALSE(c.IsHub());
  EXPECT_EQ(c.outbound, "/ftn/outb");
  EXPECT_EQ(c.flavour, league::Flavour::kHold);
  EXPECT_EQ(c.members, "members.txt");
  // The two key file names are not in the text above, so these are the defaults.
  EXPECT_EQ(c.secret_key, "VARNLEAG.KEY");
  EXPECT_EQ(c.hub_key, "VARNHUB.PUB");
  EXPECT_EQ(c.outbound_zone, 2);
  // Without OutboundZone the result is 21, the zone that both addresses in kGood have.
  EXPECT_EQ(league::ParseConfig(kGood).outbound_zone, 21);
}

// kGood with the line of `setting` made a comment (so that the lines keep their numbers),
// and `line` added as line 7.
std::string Instead(const std::string& setting, const std::string& line) {
  std::string text = kGood;
  text.insert(text.find(setting + " "), "# ");
  return text + line;
}

TEST(Config, BlanksAndTabsAroundAValueDoNotCount) {
  const league::LeagueConfig c =
      league::ParseConfig(Instead("Outbound", "\tOutbound\t\t/ftn/outb \t\r\n"));
  // The tabs before the name, between name and value, and behind the value are all gone. A tab
  // inside a value is another matter and is refused below.
  EXPECT_EQ(c.outbound, "/ftn/outb");
}

TEST(Config, WhatItCannotTakeIsNamed) {
  // Most cases spoil one line of a good text. NoLeague cuts off the first line, up to and
  // including its newline. LongBoard is 21 bytes, one past the bound. The cases given twice show
  // that the name is told as the user wrote it, and that "flavor" and "Flavour" are one setting.
  const ConfigCase cases[] = {
      {"NoLeague", kGood.substr(kGood.find('\n') + 1), "lacks the setting League"},
      {"BadAddress", Instead("Address", "Address 21/101\n"),
       "line 7: \"21/101\" is no FTN address"},
      {"LongBoard", Instead("Board", "Board " + std::string(21, 'b') + "\n"),
       "longer than 20 bytes"},
      {"Unknown", kGood + "Colour red\n", "unknown setting \"Colour\""},
      {"NoValue", kGood + "Flavour\n", "has no value"},
      {"BadFlavour", kGood + "Flavour urgent\n", "normal, crash, hold or direct"},
      {"ControlByte", kGood + "Board Night\x1bOwl\n", "control character"},
      {"EscInOutbound", Instead("Outbound", "Outbound /ftn/\x1b[2Joutb\n"),
       "line 7: the value of Outbound holds a control character"},
      {"CrInOutbound", Instead("Outbound", "Outbound /ftn/outb\r^/door/VARNLEAG.KEY\n"),
       "line 7: the value of Outbound holds a control character"},
      {"TabInsideBoard", Instead("Board", "Board Night\tOwl\n"), "control character"},
      {"C1InUtf8InBoard", Instead("Board", "Board Night\xc2\x9bOwl\n"), "control character"},
      {"C1InUtf8InLeague",
       Instead("League",
               "League Pyramid\xc2\x9b"
               "2J\n"),
       "control character"},
      {"AddressTwice", kGood + "Address 21:1/102\n",
       "line 7: Address is given twice (first on line 2)"},
      {"HubTwice", kGood + "HUB 21:1/102\n", "line 7: HUB is given twice (first on line 4)"},
      {"LeagueTwice", kGood + "League Other League\n",
       "line 7: League is given twice (first on line 1)"},
      {"FlavourTwice", kGood + "Flavour hold\nflavor crash\n",
       "line 8: flavor is given twice (first on line 7)"},
  };
  for (const ConfigCase& c : cases) {
    try {
      league::ParseConfig(c.text);
      ADD_FAILURE() << c.name << " taken";
    } catch (const league::Failure& f) {
      // A part of the message is enough, so its wording around that part may change.
      EXPECT_NE(std::string(f.what()).find(c.error), std::string::npos)
          << c.name << ": " << f.what();
    }
  }
}

}  // namespace
