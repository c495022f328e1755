// The league's web page: its bytes from a fixture table (the golden file), names from
// other boards that try to become markup, a C1 control, an overlong sequence or a
// terminal's controls and come out as text, and the board's top list in the door's order.
#include "league/web/league_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "league/web/board_top_list.h"
#include "league/web/html_text.h"
#include "web/league_page_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(VARNOK_SOURCE_DIR) / "tests/web/golden/league-page.html";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FixturePage() {
  return league::LeaguePageHtml(web_test::FixtureTable(), web_test::FixtureWinner(), "Night Owl",
                                web_test::FixtureTopList());
}

// VARNOK_GOLDEN_OUT=DIR writes the page made now into DIR (to make a new golden file
// after a change to the page that was meant).
TEST(LeaguePage, IsTheGoldenFileByteForByte) {
  const std::string page = FixturePage();
  if (const char* out = std::getenv("VARNOK_GOLDEN_OUT"); out != nullptr && *out != '\0')
    std::ofstream(fs::path(out) / kGolden.filename(), std::ios::binary) << page;
  ASSERT_TRUE(fs::exists(kGolden)) << kGolden;
  EXPECT_EQ(page, ReadBytes(kGolden)) << kGolden;
}

// The page's markup: every tag in order, the text between them left out. Escaped text
// holds no "<" or ">", so any tag a name opened would show here.
std::vector<std::string> Tags(const std::string& page) {
  std::vector<std::string> tags;
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    const size_t end = page.find('>', at);
    if (end == std::string::npos) {
      tags.push_back(page.substr(at));
      break;
    }
    tags.push_back(page.substr(at, end - at + 1));
  }
  return tags;
}

bool IsWellFormedUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 3) {  // no overlong form, no surrogate
      const auto b1 = static_cast<unsigned char>(s[i + 1]);
      if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0)) return false;
    }
    i += n;
  }
  return true;
}

struct HostileName {
  const char* name;
  std::string text;  // as it is given (code page 437 bytes)
  std::string html;  // as the page must hold it
};

const HostileName kHostileNames[] = {
    {"ScriptTag", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"AttributeBreakout", "\"><img src=x onerror=alert(1)>",
     "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
    {"SingleQuotedAttribute", "' onmouseover='alert(1)", "&#39; onmouseover=&#39;alert(1)"},
    {"JavascriptUrl", "javascript:alert(1)", "javascript:alert(1)"},
    {"LinkOutOfTheCell", "</td></tr></table><a href=\"javascript:alert(1)\">win</a>",
     "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;a "
     "href=&quot;javascript:alert(1)&quot;&gt;win&lt;/a&gt;"},
    {"OutOfTheStyleSheet", "</style><script>x</script>",
     "&lt;/style&gt;&lt;script&gt;x&lt;/script&gt;"},
    {"OutOfTheTitle", "</title><script>x</script>", "&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;"},
    {"Comment", "<!-- x", "&lt;!-- x"},
    {"CharacterReference", "&lt;b&gt; &#60;", "&amp;lt;b&amp;gt; &amp;#60;"},
    {"Utf8C1NextLine",
     "A\xC2\x85"
     "B",
     "A?B"},
    {"Utf8C1Csi",
     "\xC2\x9B"
     "31m",
     "?31m"},
    {"TerminalEscape", "\x1B[2J\x07", "?[2J?"},
    {"NulAndDel", std::string("a\0b\x7F", 4), "a?b?"},
    {"CrLf", "a\r\nb", "a??b"},
    // "<script>" with its brackets in an overlong UTF-8 form: code page 437 glyphs here.
    {"OverlongBrackets", "\xC0\xBCscript\xC0\xBE",
     "\xE2\x94\x94\xE2\x95\x9Dscript\xE2\x94\x94\xE2\x95\x9B"},
    {"TruncatedUtf8", "\xE2\x80", "\xCE\x93\xC3\x87"},
    {"CodePage437Frame", "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
};

class HostileNames : public ::testing::TestWithParam<HostileName> {};

// Wherever a name stands (player, board, league, winner, the board's own list and name),
// it changes no tag of the page and shows as the text it was.
TEST_P(HostileNames, ComeOutAsTextAndChangeNoTag) {
  const HostileName& h = GetParam();
  const auto page_with = [](const std::string& text) {
    league::LeagueTableFile table = web_test::FixtureTable();
    table.league = text;
    table.rows[0].name = text;
    table.rows[1].board = text;
    table.made = text;
    league::LeagueWinner winner = web_test::FixtureWinner();
    winner.name = text;
    winner.board = text;
    std::vector<league::TopListRow> list = web_test::FixtureTopList();
    list[0].name = text;
    return league::LeaguePageHtml(table, winner, text, list);
  };
  const std::string page = page_with(h.text);
  EXPECT_EQ(Tags(page), Tags(page_with("Plain"))) << h.name;
  EXPECT_EQ(league::HtmlText(h.text), h.html);
  EXPECT_NE(page.find("<td class=\"name\">" + h.html + "</td>"), std::string::npos);
  EXPECT_NE(page.find("<title>" + h.html + " - League table of"), std::string::npos);
  EXPECT_TRUE(IsWellFormedUtf8(page));
  for (const char c : page)
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << static_cast<int>(c);
  // A C1 control never reaches the page in its UTF-8 form.
  for (size_t i = 0; i + 1 < page.size(); ++i)
    ASSERT_FALSE(page[i] == '\xC2' && static_cast<unsigned char>(page[i + 1]) < 0xA0) << i;
}

INSTANTIATE_TEST_SUITE_P(LeaguePage, HostileNames, ::testing::ValuesIn(kHostileNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeaguePage, SaysSoWhenTheLeagueHasNoWinnerAndNoGamesYet) {
  league::LeagueTableFile table = web_test::FixtureTable();
  table.rows.clear();
  const std::string page = league::LeaguePageHtml(table, std::nullopt, "Night Owl", {});
  EXPECT_NE(page.find("Last months winner was </span>No Winner<br><span class=\"label\">with a "
                      "score of </span>0<span class=\"label\"> points!</span></p>"),
            std::string::npos);
  EXPECT_NE(page.find("No games in the league this month yet."), std::string::npos);
  EXPECT_NE(page.find("No games on this board this month yet."), std::string::npos);
  EXPECT_EQ(page.find("<tr><td"), std::string::npos);
}

TEST(LeaguePage, NamesTheMonthAndShowsAnyOtherMonthTextAsItStands) {
  const struct {
    std::string month, shown;
  } cases[] = {{"2026-12", "December 2026"},
               {"2027-01", "January 2027"},
               {"2026-13", "2026-13"},
               {"2026-1", "2026-1"},
               {"<b>-12", "&lt;b&gt;-12"}};
  for (const auto& c : cases) {
    league::LeagueTableFile table = web_test::FixtureTable();
    table.month = c.month;
    const std::string page = league::LeaguePageHtml(table, std::nullopt, "B", {});
    EXPECT_NE(page.find("<p class=\"month\">League table of " + c.shown + "</p>"),
              std::string::npos)
        << c.month;
  }
}

// The door's ranking, exchange by exchange, as the door's top list shows it.
std::vector<league::TopListRow> PlainExchangeRanking(std::vector<common::ScoreEntry> entries) {
  for (auto& e : entries) e.score = std::max(e.score, 0);
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i; j < entries.size(); ++j)
      if (entries[i].score < entries[j].score) std::swap(entries[i], entries[j]);
  std::vector<league::TopListRow> list;
  for (const auto& e : entries) {
    if (!list.empty() && e.name.empty()) break;
    list.push_back({e.name, e.score});
    if (list.size() == 14) break;
  }
  return list;
}

TEST(BoardTopList, IsTheDoorsListInTheDoorsOrder) {
  const std::vector<std::vector<common::ScoreEntry>> cases = {
      // Equal scores in the door's order, not by name: B D C A.
      {{"d", "A", 5}, {"d", "B", 7}, {"d", "C", 5}, {"d", "D", 7}},
      // Below 0 counts as 0, and ties with the zeros.
      {{"d", "Neg", -50}, {"d", "Zero", 0}, {"d", "Up", 10}, {"d", "Neg2", -1}},
      // Fourteen at most.
      {{"d", "p1", 1},
       {"d", "p2", 2},
       {"d", "p3", 3},
       {"d", "p4", 4},
       {"d", "p5", 5},
       {"d", "p6", 6},
       {"d", "p7", 7},
       {"d", "p8", 8},
       {"d", "p9", 9},
       {"d", "p10", 10},
       {"d", "p11", 9},
       {"d", "p12", 8},
       {"d", "p13", 77},
       {"d", "p14", 5},
       {"d", "p15", 5},
       {"d", "p16", 0}},
      // An unused entry ends the list; one that ranks first is shown.
      {{"d", "Ann", 30}, {"d", "", 20}, {"d", "Bob", 10}},
      {{"d", "", 30}, {"d", "Ann", 20}, {"d", "", 10}, {"d", "Bob", 5}},
      {},
  };
  for (const auto& entries : cases) {
    const auto list = league::BoardTopList(entries);
    EXPECT_EQ(list, PlainExchangeRanking(entries)) << entries.size() << " entries";
    EXPECT_LE(list.size(), 14u);
  }
  EXPECT_EQ(league::BoardTopList({{"d", "A", 5}, {"d", "B", 7}, {"d", "C", 5}, {"d", "D", 7}}),
            (std::vector<league::TopListRow>{{"B", 7}, {"D", 7}, {"C", 5}, {"A", 5}}));
}

}  // namespace
