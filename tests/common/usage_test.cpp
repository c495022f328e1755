// --help and --version count only as the first word, spelled exactly; anything else
// leaves the start to the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/usage.h"

namespace {

struct Case {
  const char* name;
  std::vector<const char*> words;  // after the program's name
  // Empty means no answer was given and the program goes on; a number is the code to exit with.
  std::optional<int> exit_code;
  std::string out;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class AnswerHelpOrVersion : public testing::TestWithParam<Case> {};

TEST_P(AnswerHelpOrVersion, AnswersOnlyTheFirstWord) {
  const Case& c = GetParam();
  std::vector<const char*> argv = {"prog"};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  // argv ends in a null pointer as it does for main; the count passed below leaves it out, hence
  // size() - 1.
  argv.push_back(nullptr);
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(common::AnswerHelpOrVersion(static_cast<int>(argv.size()) - 1, argv.data(), "prog",
                                        "Usage: prog\n", out),
            c.exit_code);
  // The stream must be closed before text and length are read: open_memstream brings them up to
  // date only on a flush or close. The buffer then belongs to the test, which frees it.
  std::fclose(out);
  EXPECT_EQ(std::string(text, length), c.out);
  std::free(text);
}

const std::string kVersionLine = "prog (Varnok) " + std::string(common::VarnokVersion()) + "\n";

INSTANTIATE_TEST_SUITE_P(
    Words, AnswerHelpOrVersion,
    testing::Values(Case{"Help", {"--help"}, 0, "Usage: prog\n"},
                    Case{"Version", {"--version"}, 0, kVersionLine},
                    Case{"HelpWithMoreWords", {"--help", "x"}, 0, "Usage: prog\n"},
                    Case{"NoWords", {}, std::nullopt, ""},
                    Case{"HelpAfterTheConfigPath", {"VARN.CFG", "--help"}, std::nullopt, ""},
                    Case{"OtherCase", {"--HELP"}, std::nullopt, ""},
                    Case{"ShortForm", {"-h"}, std::nullopt, ""},
                    Case{"Prefix", {"--help-me"}, std::nullopt, ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(AnswerHelpOrVersionOutput, AFailedWriteIsExitCodeOne) {
  // Every write to this device fails for lack of space. The short text fits in the stream's
  // buffer, so the failure shows only if the function flushes before it returns.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  const char* argv[] = {"prog", "--version", nullptr};
  EXPECT_EQ(common::AnswerHelpOrVersion(2, argv, "prog", "Usage\n", full), 1);
  std::fclose(full);
}

TEST(VarnokVersion, IsTheReleaseNumber) {
  const std::string version(common::VarnokVersion());
  // Needed beside the next check, which an empty string would pass.
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

}  // namespace
