// The league's web page as varnleague writes it: with Web in VARNLEAG.CFG a member's
// receive and the hub's run write the page with the table they keep, the board's own
// top list beside it; without Web nothing is written; a page that cannot be written
// fails the run, keeps no table, and the next run catches up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <iterator>
#include <string>

#include "league/files/config.h"
#include "league/files/failure.h"
#include "tests/league/league_fixture.h"

namespace {

namespace fs = std::filesystem;
using league_test::Board;
using league_test::ReadBytes;
using league_test::WriteBytes;

class WebPageRun : public league_test::LeagueTest {
 protected:
  void WebSetting(const Board& board, const std::string& value) {
    WriteBytes(Door(board) / "VARNLEAG.CFG", ConfigText(board) + "Web " + value + "\r\n");
  }
  // b's standings at the hub, and the hub's table in b's and c's inbounds.
  void TableToMembers(const common::CivilTime& at) {
    Run(b, "send", at);
    Mail(b, hub);
    Run(hub, "hub", at);
    Mail(hub, b);
    Mail(hub, c);
  }
  size_t PagesUnder(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      n += e.path().extension() == ".html";
    return n;
  }
};

TEST(Config, WebIsThePagesPathAndNoneWithoutIt) {
  const std::string base =
      "League L\nAddress 21:1/101\nBoard B\nHub 21:1/100\nOutbound /o\nInbound /i\n";
  EXPECT_TRUE(league::ParseConfig(base).web.empty());
  EXPECT_EQ(league::ParseConfig(base + "web  /var/www/html/league.html \n").web,
            "/var/www/html/league.html");
}

TEST_F(WebPageRun, AMembersReceiveAndTheHubsRunWriteThePage) {
  fs::create_directories(root_ / "www");
  WebSetting(b, (root_ / "www" / "league.html").string());
  WebSetting(hub, "hub-page.html");  // relative: in the door's directory
  Scores(b, {{"12-22-2026", "Test Caller", 10840},
             {"12-20-2026", "<Ann>", 500},
             {"12-21-2026", "Zed", -40}});
  TableToMembers({2026, 12, 22, 15, 0, 0, 0});
  // The hub's run kept its own table, and its page with it.
  const std::string hub_page = ReadBytes(Door(hub) / "hub-page.html");
  EXPECT_NE(hub_page.find("<h2>Hub BBS - Top Fourteen</h2>"), std::string::npos);
  EXPECT_NE(hub_page.find("<td class=\"name\">Test Caller</td><td class=\"board\">Night "
                          "Owl</td><td class=\"score\">10840</td>"),
            std::string::npos);

  EXPECT_FALSE(fs::exists(root_ / "www" / "league.html"));
  Run(b, "receive", {2026, 12, 22, 15, 5, 0, 0});
  const fs::path page = root_ / "www" / "league.html";
  const std::string html = ReadBytes(page);
  EXPECT_NE(html.find("<title>Pyramid League - League table of December 2026</title>"),
            std::string::npos);
  EXPECT_NE(html.find("League table of 12-22-2026 15:00:00, received 12-22-2026 15:05:00"),
            std::string::npos);
  EXPECT_NE(html.find("<td class=\"rank\">2</td><td class=\"name\">&lt;Ann&gt;</td><td "
                      "class=\"board\">Night Owl</td><td class=\"score\">500</td>"),
            std::string::npos);
  // b's own top list, as its door ranks it: a score below 0 shows as 0.
  const std::string board = html.substr(html.find("<section id=\"board\">"));
  EXPECT_NE(board.find("<h2>Night Owl - Top Fourteen</h2>"), std::string::npos);
  EXPECT_LT(board.find("Test Caller"), board.find("&lt;Ann&gt;"));
  EXPECT_NE(board.find("<td class=\"name\">Zed</td><td class=\"score\">0</td>"), std::string::npos);
  // Readable by the web server, as any file the board makes (0666 less the umask).
  struct stat st {};
  ASSERT_EQ(stat(page.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // c has no Web: no page anywhere in its directories.
  Run(c, "receive", {2026, 12, 22, 15, 5, 0, 0});
  EXPECT_EQ(PagesUnder(root_ / "c"), 0u);

  // Nothing new: the page stays; a newer table writes it again.
  fs::last_write_time(page, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto before = fs::last_write_time(page);
  Run(b, "receive", {2026, 12, 22, 15, 10, 0, 0});
  EXPECT_EQ(fs::last_write_time(page), before);
  Scores(b, {{"12-22-2026", "Test Caller", 20000}});
  TableToMembers({2026, 12, 22, 16, 0, 0, 0});
  Run(b, "receive", {2026, 12, 22, 16, 5, 0, 0});
  EXPECT_NE(ReadBytes(page).find("<td class=\"score\">20000</td>"), std::string::npos);
}

TEST_F(WebPageRun, APageThatCannotBeWrittenKeepsNoTableAndTheNextRunCatchesUp) {
  const fs::path page = root_ / "www" / "league.html";  // its folder does not exist yet
  WebSetting(b, page.string());
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  TableToMembers({2026, 12, 22, 15, 0, 0, 0});
  try {
    Run(b, "receive", {2026, 12, 22, 15, 5, 0, 0});
    ADD_FAILURE() << "the receive went on";
  } catch (const league::Failure& f) {
    EXPECT_NE(std::string(f.what()).find("cannot write the league's web page " + page.string()),
              std::string::npos)
        << f.what();
  }
  fs::current_path(old_);
  EXPECT_FALSE(fs::exists(Door(b) / "VARNLEAG.SCR"));
  EXPECT_EQ(InboundCount(b), 1u);  // the table waits for the next run
  fs::create_directories(page.parent_path());
  EXPECT_NE(Run(b, "receive", {2026, 12, 22, 16, 5, 0, 0}).find("took the league table"),
            std::string::npos);
  EXPECT_NE(ReadBytes(page).find("Test Caller"), std::string::npos);
  // Nothing else beside it: no temporary left.
  EXPECT_EQ(std::distance(fs::directory_iterator(page.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(WebPageRun, AHubWhosePageCannotBeWrittenDeliversOnceItCan) {
  const fs::path page = root_ / "www" / "league.html";
  WebSetting(hub, page.string());
  Scores(b, {{"12-22-2026", "Test Caller", 100}});
  Run(b, "send");
  Mail(b, hub);
  EXPECT_THROW(Run(hub, "hub"), league::Failure);
  fs::current_path(old_);
  EXPECT_TRUE(Mail(hub, b).empty());
  fs::create_directories(page.parent_path());
  Run(hub, "hub");
  EXPECT_NE(ReadBytes(page).find("Test Caller"), std::string::npos);
  EXPECT_EQ(Mail(hub, b).size(), 1u);
  EXPECT_EQ(Mail(hub, c).size(), 1u);
}

}  // namespace
