// The league's web page in a real browser, Debian's chromium run headless: the rows as
// the browser's DOM holds them, hostile names that stay text there, the page's policy
// keeping a script that got in from running, and screenshots at
// desktop and phone widths in which nothing runs past the window's edges, with proof
// that the same check sees a page that does. Skipped, saying so, when chromium is not
// installed (tools/install-deps.sh test installs it).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "browser/headless_chromium.h"
#include "league/web/league_page.h"
#include "web/league_page_fixture.h"

namespace {

namespace fs = std::filesystem;
using browser_test::Picture;
using browser_test::Window;

using Rows = std::vector<std::vector<std::string>>;

// Text as the browser serializes it, back to its characters.
std::string Unescape(std::string_view s) {
  static const std::pair<std::string_view, std::string_view> kReferences[] = {
      {"&amp;", "&"},   {"&lt;", "<"},  {"&gt;", ">"},
      {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    for (const auto& [reference, text] : kReferences) {
      if (s.substr(i, reference.size()) == reference) {
        out += text;
        i += reference.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

// The cells of the body rows of the table with that id, in the DOM the browser built.
Rows BodyRows(const std::string& dom, const std::string& id) {
  const size_t table = dom.find("<table id=\"" + id + "\">");
  const size_t body = dom.find("<tbody>", table);
  const size_t end = dom.find("</tbody>", body);
  if (table == std::string::npos || body == std::string::npos || end == std::string::npos)
    return {};
  Rows rows;
  const std::string tbody = dom.substr(body, end - body);
  static const std::regex kRow("<tr>(.*?)</tr>"), kCell("<td[^>]*>(.*?)</td>");
  for (std::sregex_iterator r(tbody.begin(), tbody.end(), kRow), done; r != done; ++r) {
    const std::string row = (*r)[1];
    std::vector<std::string> cells;
    for (std::sregex_iterator c(row.begin(), row.end(), kCell); c != done; ++c)
      cells.push_back(Unescape((*c)[1].str()));
    rows.push_back(cells);
  }
  return rows;
}

// Every tag of the DOM in order, the text between left out.
std::vector<std::string> Tags(const std::string& dom) {
  std::vector<std::string> tags;
  static const std::regex kTag("<[^>]*>");
  for (std::sregex_iterator t(dom.begin(), dom.end(), kTag), done; t != done; ++t)
    tags.push_back(t->str());
  return tags;
}

// Where a screenshot holds anything but the page's black: the outermost columns and the
// lowest row with a lit pixel (-1 when none).
struct Extent {
  int left = -1, right = -1, bottom = -1;
  size_t lit = 0;
};

Extent ExtentOf(const Picture& p) {
  Extent e;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = p.At(x, y);
      if (px[0] == 0 && px[1] == 0 && px[2] == 0) continue;
      ++e.lit;
      if (e.left < 0 || x < e.left) e.left = x;
      e.right = std::max(e.right, x);
      e.bottom = y;
    }
  return e;
}

// Nothing cut: the window's first and last columns are the page's background (a list
// wider than the window crosses them with its frame), and so is its last row when the
// whole page must be in the picture.
std::string CutReport(const Picture& p, bool whole_page) {
  const Extent e = ExtentOf(p);
  if (e.lit < 1000) return "the page shows next to nothing";
  std::string report;
  if (e.left <= 0) report += "content at the left edge; ";
  if (e.right >= p.width - 1) report += "content at the right edge; ";
  if (whole_page && e.bottom >= p.height - 1) report += "the page runs past the picture's foot; ";
  return report;
}

struct PageText {
  std::string text;   // code page 437, as another board sent it
  std::string shown;  // UTF-8, as the browser must hold it
};

const PageText kHostile[] = {
    {"<script>alert(1)</script>", "<script>alert(1)</script>"},
    {"\"><img src=x onerror=alert(1)>", "\"><img src=x onerror=alert(1)>"},
    {"' onmouseover='alert(1)", "' onmouseover='alert(1)"},
    {"javascript:alert(1)", "javascript:alert(1)"},
    {"</td></tr></table><a href=\"javascript:alert(1)\">x</a>",
     "</td></tr></table><a href=\"javascript:alert(1)\">x</a>"},
    {"</style><script>x</script>", "</style><script>x</script>"},
    {"</title><script>x</script>", "</title><script>x</script>"},
    {"<!-- x", "<!-- x"},
    {"&lt;b&gt;", "&lt;b&gt;"},
    {"A\xC2\x85"
     "B",
     "A?B"},
    {"\x1B[2J\x07", "?[2J?"},
    {"\xC0\xBCscript\xC0\xBE", "\xE2\x94\x94\xE2\x95\x9Dscript\xE2\x94\x94\xE2\x95\x9B"},
};

// The widest page a league can make: every name as long as the league allows and
// without a blank to wrap at, the largest scores, and `rows` players.
std::string WidestPage(size_t rows) {
  league::LeagueTableFile table = web_test::FixtureTable();
  table.league = std::string(40, 'L');
  table.month = "2026-09";
  table.rows.assign(rows, {2147483647, "12-31-2026", std::string(20, 'B'), std::string(40, 'M')});
  const league::LeagueWinner winner{"2026-08", 2147483647, "08-31-2026", std::string(20, 'B'),
                                    std::string(40, 'W')};
  const std::vector<league::TopListRow> list(14, {std::string(40, 'T'), 2147483647});
  return league::LeaguePageHtml(table, winner, std::string(20, 'N'), list);
}

const Window kDesktop{1280, 1200}, kTablet{768, 2400}, kPhone{390, 4000}, kSmallPhone{320, 4600};

class LeaguePageInChromium : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto chromium = browser_test::FindChromium();
    if (!chromium)
      GTEST_SKIP() << "chromium is not installed (the Debian package chromium, listed in "
                      "tools/debian-packages-test.txt): the league page is not checked in a "
                      "browser";
    std::string pattern = (fs::temp_directory_path() / "varnok-browser-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    browser_.emplace(*chromium, work_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!work_.empty()) fs::remove_all(work_, ec);
  }

  fs::path Page(const std::string& name, const std::string& bytes) {
    const fs::path path = work_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path work_;
  std::optional<browser_test::HeadlessChromium> browser_;
};

TEST_F(LeaguePageInChromium, TheBrowserHoldsEveryRowOfBothLists) {
  const fs::path page = Page(
      "league.html", league::LeaguePageHtml(web_test::FixtureTable(), web_test::FixtureWinner(),
                                            "Night Owl", web_test::FixtureTopList()));
  const std::string dom = browser_->DumpDom(page, kDesktop);
  Rows expected;
  size_t rank = 0;
  for (const league::LeagueRow& row : web_test::FixtureTable().rows)
    expected.push_back(
        {std::to_string(++rank), row.name, row.board, std::to_string(row.score), row.date});
  // The one name in code page 437, as its glyphs.
  expected.back()[1] = "J\xC3\xBCrgen \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97";
  EXPECT_EQ(BodyRows(dom, "league-table"), expected);
  EXPECT_EQ(BodyRows(dom, "board-table"), (Rows{{"1", "Moonlight Ann", "12480"},
                                                {"2", "Gus Grimm", "7310"},
                                                {"3", "Pixel Pete", "2290"},
                                                {"4", "Lady Lurk", "940"}}));
  EXPECT_NE(dom.find("<title>Pyramid League - League table of December 2026</title>"),
            std::string::npos);
  EXPECT_NE(dom.find("Red Baron<br><span class=\"label\">with a score of </span>18760"),
            std::string::npos);
}

TEST_F(LeaguePageInChromium, HostileNamesAreTextInTheBrowsersDom) {
  const auto page_with = [](const std::vector<std::string>& names) {
    league::LeagueTableFile table = web_test::FixtureTable();
    table.rows.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
      table.rows[i].name = names[i];
      table.rows[i].board = names[i];
    }
    table.league = names[0];
    const league::LeagueWinner winner{"2026-11", 1, "11-30-2026", names[1], names[2]};
    return league::LeaguePageHtml(table, winner, names[3], {{names[4], 5}});
  };
  std::vector<std::string> hostile, plain;
  Rows expected;
  for (const PageText& h : kHostile) {
    hostile.push_back(h.text);
    plain.push_back("Plain");
    expected.push_back({std::to_string(expected.size() + 1), h.shown, h.shown, "0", ""});
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    expected[i][3] = std::to_string(web_test::FixtureTable().rows[i].score);
    expected[i][4] = web_test::FixtureTable().rows[i].date;
  }
  const std::string dom = browser_->DumpDom(Page("hostile.html", page_with(hostile)), kDesktop);
  const std::string plain_dom = browser_->DumpDom(Page("plain.html", page_with(plain)), kDesktop);
  EXPECT_EQ(BodyRows(dom, "league-table"), expected);
  // The same elements and attributes as with harmless names: no name made one.
  EXPECT_EQ(Tags(dom), Tags(plain_dom));
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_EQ(dom.find("<a "), std::string::npos);
}

// Behind the escaping, the page's own policy: a script that got into it all the same
// does not run, and nothing is fetched for it.
TEST_F(LeaguePageInChromium, AScriptThatGotInAllTheSameDoesNotRun) {
  std::string html = league::LeaguePageHtml(web_test::FixtureTable(), web_test::FixtureWinner(),
                                            "Night Owl", web_test::FixtureTopList());
  const std::string script =
      "<script>document.body.setAttribute('data-ran', 'yes')</script>"
      "<img src=\"x.png\" onerror=\"document.body.setAttribute('data-error', 'yes')\">";
  html.insert(html.find("</body>"), script);
  const std::string dom = browser_->DumpDom(Page("injected.html", html), kDesktop);
  ASSERT_NE(dom.find("<script>"), std::string::npos);  // it is there, and did nothing
  EXPECT_EQ(dom.find("data-ran=\"yes\""), std::string::npos);
  EXPECT_EQ(dom.find("data-error=\"yes\""), std::string::npos);
  // Without the policy the same script runs: the check can see it.
  const std::string policy = "<meta http-equiv=\"Content-Security-Policy\"";
  html.replace(html.find(policy), policy.size(), "<meta name=\"x\"");
  EXPECT_NE(browser_->DumpDom(Page("unguarded.html", html), kDesktop).find("data-ran=\"yes\""),
            std::string::npos);
}

TEST_F(LeaguePageInChromium, NothingIsCutAtDesktopTabletAndPhoneWidths) {
  const fs::path fixture = Page(
      "league.html", league::LeaguePageHtml(web_test::FixtureTable(), web_test::FixtureWinner(),
                                            "Night Owl", web_test::FixtureTopList()));
  const fs::path widest = Page("widest.html", WidestPage(14));
  for (const Window w : {kDesktop, kTablet, kPhone, kSmallPhone}) {
    for (const fs::path& page : {fixture, widest}) {
      const Picture shot = browser_->Screenshot(page, w);
      EXPECT_EQ(CutReport(shot, true), "")
          << page.filename() << " at " << w.width << "x" << w.height;
    }
  }
}

// A table of the league's most players: its widest rows are in the top of the picture,
// and so is its frame, which is as wide as the widest row.
TEST_F(LeaguePageInChromium, NothingIsCutOfTheLargestTable) {
  const fs::path page = Page("largest.html", WidestPage(14000));
  for (const Window w : {kDesktop, Window{kSmallPhone.width, 800}}) {
    const Picture shot = browser_->Screenshot(page, w);
    EXPECT_EQ(CutReport(shot, false), "") << w.width;
  }
}

// The check above fails when something is cut: the same widest page with names that may
// not wrap runs past the window's right edge, and centred without "safe" past its left.
TEST_F(LeaguePageInChromium, TheCheckSeesAPageThatRunsPastTheWindow) {
  std::string unwrapped = WidestPage(14);
  const std::string style_end = "</style>";
  unwrapped.replace(unwrapped.find(style_end), style_end.size(),
                    "td.name, td.board { white-space: pre; }\n</style>");
  std::string centred = unwrapped;
  const std::string safe = "justify-content: safe center;";
  ASSERT_NE(centred.find(safe), std::string::npos);
  centred.replace(centred.find(safe), safe.size(), "justify-content: center;");
  const std::string right =
      CutReport(browser_->Screenshot(Page("unwrapped.html", unwrapped), kPhone), true);
  EXPECT_NE(right.find("content at the right edge"), std::string::npos) << right;
  const std::string left =
      CutReport(browser_->Screenshot(Page("centred.html", centred), kPhone), true);
  EXPECT_NE(left.find("content at the left edge"), std::string::npos) << left;
}

}  // namespace
