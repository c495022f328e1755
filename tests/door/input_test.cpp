// InputLine's editing rules, its time-out, the time checks and carrier loss, played from
// the caller's side of a socket pair and from the local keyboard.
#include "door/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/exit.h"
#include "fake_line.h"
#include "platform/os/clock.h"
#include "platform/os/signals.h"
#include "support/caller_terminal.h"
#include "support/memory_drop_file_io.h"
#include "support/scripted_console.h"
#include "support/test_door.h"

namespace {

using testing_support::CallerTerminal;
using testing_support::TestDoor;

class InputLineTest : public ::testing::Test {
 protected:
  InputLineTest() {
    // As start-up leaves it: the door started now, so the status refresh keeps 60 minutes.
    t->state.door_start_minute = 15 * 60;
    t->caller.logon_minute = 15 * 60;
    t->caller.minutes_left = 60;
  }

  std::string Input(int max_length, int32_t timeout, int auto_return, int echo = 1) {
    door::InputLine(*t, max_length, timeout, 10, 0, auto_return, "", 11, 0, 0, 0, echo);
    return t->state.input_text;
  }
  int64_t ElapsedMs() { return t.clock.MonotonicMs(); }

  TestDoor t;
};

TEST_F(InputLineTest, MaxOneWithAutoReturnTakesTheFirstKeyAndLeavesTheRest) {
  t.Type("xy");
  EXPECT_EQ(Input(1, 0, 1, 0), "x");
  EXPECT_EQ(t.ReadCaller().find('x'), std::string::npos);  // echo off
  EXPECT_EQ(t->line->ReadChar(), 'y');
}

TEST_F(InputLineTest, EnterAloneGivesAnEmptyText) {
  t.Type("\r");
  EXPECT_EQ(Input(1, 0, 1, 0), "");
}

TEST_F(InputLineTest, MaxThreeWithoutAutoReturnRingsTheBellForTheFourthKey) {
  t.Type("abcd\r");
  EXPECT_EQ(Input(3, 0, 0), "abc");
  const std::string sent = t.ReadCaller();
  const size_t c = sent.find('c');
  ASSERT_NE(c, std::string::npos) << sent;
  EXPECT_NE(sent.find('\x07', c), std::string::npos) << sent;
  EXPECT_EQ(sent.find('d'), std::string::npos) << sent;
  CallerTerminal term;
  term.Feed(sent);
  EXPECT_EQ(term.Text(1, 1, 4), "abc ");
}

TEST_F(InputLineTest, TimeOutCountsFromEntryWhateverIsTyped) {
  for (const int32_t timeout : {60, -60}) {
    t.clock.Set({2026, 12, 22, 15, 0, 0, 0});
    t.Type("ab");
    EXPECT_EQ(Input(0, timeout, 0), "-1") << timeout;
    // Returned as soon as the second of the day is more than 60 above its entry value.
    EXPECT_EQ(common::TimeText(t.clock.Now()), "15:01:01") << timeout;
  }
}

TEST_F(InputLineTest, MidnightNeitherStallsNorFiresTheTimeOut) {
  t.clock.Set({2026, 12, 22, 23, 59, 30, 0});
  t->state.door_start_minute = 23 * 60 + 59;
  t->caller.logon_minute = 23 * 60 + 59;
  EXPECT_EQ(Input(0, 60, 0), "-1");
  EXPECT_EQ(common::TimeText(t.clock.Now()), "00:00:31");
  EXPECT_EQ(t.clock.MonotonicMs(), 61000);
}

TEST_F(InputLineTest, TheStatusAreaIsRefreshedAtTheHalfMinuteWhileWaiting) {
  for (const int timeout : {20, 40}) {
    t.clock.Set({2026, 12, 22, 15, 0, 1, 0});
    door::MarkActivity(*t);       // the caller has just typed: no port refresh on the way
    t->caller.minutes_left = 50;  // stale until the next status redraw
    EXPECT_EQ(Input(0, timeout, 0), "-1");
    EXPECT_EQ(t->caller.minutes_left, timeout == 20 ? 50 : 60) << timeout;
  }
}

TEST_F(InputLineTest, ControlCharactersAndHighBytesFromTheCallerAreIgnored) {
  t.Type("a\x1b\x01\xe9\xffz\x7f\r");
  EXPECT_EQ(Input(0, 0, 0), "az\x7f");
  EXPECT_EQ(t->state.chat_active, 0);
}

TEST_F(InputLineTest, AWordPastColumnSeventyNineMovesToTheNextRow) {
  const std::string word(73, 'x');
  t.Type("hello " + word + "yz\r");
  EXPECT_EQ(Input(0, 0, 0), "hello " + word + "yz");
  CallerTerminal term;
  term.Feed(t.ReadCaller());
  EXPECT_EQ(term.Text(1, 1, 80), "hello " + std::string(74, ' '));
  EXPECT_EQ(term.Text(2, 1, 76), word + "yz" + " ");
}

TEST_F(InputLineTest, BackspaceAtTheStartOfAWrappedLineReturnsToThePreviousRow) {
  const std::string word(73, 'x');
  t.Type("hello " + word + std::string(73, '\b'));
  t.Type("\b");  // the wrapped line comes back, with its blank
  t.Type("\b!\r");
  EXPECT_EQ(Input(0, 0, 0), "hello!");
  CallerTerminal term;
  term.Feed(t.ReadCaller());
  EXPECT_EQ(term.Text(1, 1, 7), "hello! ");
  EXPECT_EQ(term.Text(2, 1, 80), std::string(80, ' '));
}

TEST_F(InputLineTest, BackspaceOnAnEmptyEntryDoesNothing) {
  t.Type("\b\bq\r");
  EXPECT_EQ(Input(0, 0, 0), "q");
  EXPECT_EQ(t.ReadCaller().find('\b'), std::string::npos);
}

TEST(InputLineWrap, ALongEntryKeepsEveryWrappedLine) {
  // The caller types one byte per pass and reads what the door echoes, as a terminal does.
  testing_support::ScriptedConsole* keyboard = nullptr;
  TestDoor t({.make_console = [&keyboard] {
    auto console = std::make_unique<testing_support::ScriptedConsole>();
    keyboard = console.get();
    return console;
  }});
  t->state.door_start_minute = 15 * 60;
  t->caller.minutes_left = 60;
  std::string typed;
  for (int i = 0; i < 500; ++i) typed += "word" + std::to_string(i % 10) + " ";
  const std::string keys = typed + "\r";  // about 38 screen lines without an ENTER
  std::string echoed;
  for (const char ch : keys) {
    keyboard->Add("", [&t, &echoed, ch] {
      echoed += t.ReadCaller();
      t.Type(std::string(1, ch));
    });
  }
  t.Type("w");
  door::InputLine(*t, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1);
  EXPECT_EQ(t->state.input_text, "w" + typed);
}

TEST_F(InputLineTest, APrintableLocalKeyWinsOverTheCallersByteInTheSamePass) {
  t->console.PushKey("L");
  t.Type("R");
  EXPECT_EQ(Input(1, 0, 1), "L");
}

TEST_F(InputLineTest, AnExtendedLocalKeyIsNotTakenAsText) {
  t->console.PushKey(std::string("\0\x3b", 2));  // F1: no sysop action
  t.Type("R");
  EXPECT_EQ(Input(1, 0, 1), "R");
}

TEST_F(InputLineTest, TheSysopsEscEndsAChatLine) {
  t->state.chat_active = 1;
  t->console.PushKey("\x1b");
  EXPECT_EQ(Input(0, 0, 1), "\x1b");
}

TEST_F(InputLineTest, KeyCodesAreLittleEndian) {
  EXPECT_EQ(door::KeyCode("A"), 65);
  EXPECT_EQ(door::KeyCode("\x1b"), 27);
  EXPECT_EQ(door::KeyCode(std::string("\0H", 2)), 18432);
  EXPECT_EQ(door::KeyCode(""), 0);
}

TEST(InactivityMessage, WholeMinutesAndHundredthsOfTheRest) {
  EXPECT_EQ(door::InactivityMessage(180), "Keyboard timeout after 3.0 minutes . . .");
  EXPECT_EQ(door::InactivityMessage(90), "Keyboard timeout after 1.50 minutes . . .");
}

// An idle caller: the door ends after the limit, writing the drop file back.
class IdleTest : public InputLineTest {
 protected:
  IdleTest() {
    auto io = std::make_unique<testing_support::MemoryDropFileIo>();
    files = io.get();
    t->dropfile_io = std::move(io);
    t->caller.dropfile_kind = 3;
    t->caller.dropfile_path = "DOOR.SYS";
  }
  testing_support::MemoryDropFileIo* files = nullptr;
};

TEST_F(IdleTest, ALimitBelowSixtyMeansFiveMinutes) {
  t->state.inactivity_limit = 30;
  EXPECT_THROW(Input(0, 0, 0), door::ProgramEnd);
  EXPECT_EQ(t->state.inactivity_limit, 300);
  const std::string sent = t.ReadCaller();
  EXPECT_NE(sent.find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos) << sent;
  EXPECT_NE(sent.find("Thank you for using"), std::string::npos);
  // Idle for more than 300 whole seconds, then the 3-second wait and the farewell.
  EXPECT_GE(ElapsedMs(), 301000);
  EXPECT_LT(ElapsedMs(), 306000);
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
}

// The board asks again each time its 60 seconds pass: that is no keystroke, so the
// caller who types nothing is ended at the limit all the same.
TEST_F(IdleTest, APromptAskedAgainAfterItsTimeOutIsNoKeystroke) {
  int prompts = 0;
  bool ended = false;
  try {
    for (; prompts < 10; ++prompts) ASSERT_EQ(Input(1, 60, 1), "-1");
  } catch (const door::ProgramEnd& end) {
    ended = true;
    EXPECT_EQ(end.exit_code, 0);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(prompts, 2);  // ended in the third
  const std::string sent = t.ReadCaller();
  EXPECT_NE(sent.find("Keyboard timeout after 3.0 minutes . . ."), std::string::npos) << sent;
  EXPECT_NE(sent.find("Thank you for using"), std::string::npos);
  EXPECT_GE(ElapsedMs(), 181000);
  EXPECT_LT(ElapsedMs(), 186000);
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
}

// Every key is activity: the caller's (ENTER and backspace too, which take no
// character) and the sysop's at the local keyboard. The idle time runs from the key.
struct ActivityCase {
  const char* name;
  std::string caller_bytes;
  std::string local_key;
};

class KeysAreActivity : public IdleTest, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(KeysAreActivity, TheLimitCountsFromTheLastKey) {
  // Two questions pass unanswered (122 s), then the key comes.
  EXPECT_EQ(Input(1, 60, 1), "-1");
  EXPECT_EQ(Input(1, 60, 1), "-1");
  const int64_t key_ms = ElapsedMs();
  if (!GetParam().caller_bytes.empty()) t.Type(GetParam().caller_bytes);
  if (!GetParam().local_key.empty()) t->console.PushKey(GetParam().local_key);
  const auto ask_until_the_end = [this] {
    for (int prompts = 0; prompts < 10; ++prompts) Input(1, 60, 1);
  };
  EXPECT_THROW(ask_until_the_end(), door::ProgramEnd);
  EXPECT_GE(ElapsedMs(), key_ms + 181000);
  EXPECT_LT(ElapsedMs(), key_ms + 186000);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysAreActivity,
                         ::testing::Values(ActivityCase{"CallersLetter", "x", ""},
                                           ActivityCase{"CallersEnter", "\r", ""},
                                           ActivityCase{"CallersBackspace", "\b", ""},
                                           ActivityCase{"SysopsFunctionKey", "",
                                                        std::string("\0\x3b", 2)},
                                           ActivityCase{"SysopsLetter", "", "s"}),
                         [](const ::testing::TestParamInfo<ActivityCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(IdleTest, AQuietCallersLineIsRefreshedInBothWindows) {
  auto* line = door_testing::PutOnDoor(*t, std::make_unique<door_testing::FakeLine>());
  t->state.fossil_mode = 1;
  t->make_line = nullptr;  // a refresh re-opens the same line
  EXPECT_EQ(Input(0, 130, 0), "-1");
  // About three refreshes per window, each closing without a hang-up and re-opening.
  EXPECT_GE(line->closes, 5);
  EXPECT_LE(line->closes, 8);
  EXPECT_EQ(line->opens, line->closes + 1);
  EXPECT_TRUE(line->IsOpen());
}

TEST_F(IdleTest, TimeExpiredEndsWithItsMessage) {
  t->caller.minutes_left = 1;
  EXPECT_THROW(Input(0, 0, 0), door::ProgramEnd);
  EXPECT_NE(t.ReadCaller().find("Sorry, but your time has expired!"), std::string::npos);
}

TEST_F(IdleTest, CarrierLostMidPromptWritesBackAndEnds) {
  platform::InstallSignalHandlers();  // as the door does: a dead line is no SIGPIPE
  t->line->RegisterCarrierHandler([this] { door::CarrierLost(*t); });
  t->line->EnableCarrierNotification(true);
  t.Type("ab");
  t.HangUp();
  try {
    Input(0, 0, 0);
    FAIL() << "InputLine returned";
  } catch (const door::ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(files->writes, std::vector<std::string>{"DOOR.SYS"});
  EXPECT_EQ(t->console.screen().RowText(10).substr(19, 33), "Carrier lost ... Loading Test BBS");
}

TEST(DetectAnsi, ATerminalThatAnswersIsSeenAtOnceAndItsReplyIsConsumed) {
  TestDoor t;
  auto* line = door_testing::PutOnDoor(*t, std::make_unique<door_testing::FakeLine>());
  line->Queue("typed ahead");
  line->cursor_reply = "\x1b[12;40R";
  t->caller.ansi_enabled = 0;
  door::DetectAnsi(*t);
  EXPECT_EQ(t->caller.ansi_enabled, -1);
  // The position, then the character-set question ("─" in UTF-8), its answer the same
  // position here (a terminal that did not move: code page 437), and the blanking.
  EXPECT_EQ(line->sent, " \x1b[6n\xe2\x94\x80\x1b[6n\x1b[12;40H   \x1b[12;40H");
  EXPECT_TRUE(line->input.empty());     // nothing left to be taken for keys
  EXPECT_EQ(t.clock.MonotonicMs(), 0);  // no two-second wait
}

// A line whose carrier test takes in the bytes that have arrived, as a real line's does:
// the reply comes in just as the door checks the carrier, after it found nothing waiting.
class ReplyDuringCarrierTest : public door_testing::FakeLine {
 public:
  bool CharWaiting() override {
    in_char_waiting_ = true;
    const bool waiting = FakeLine::CharWaiting();
    in_char_waiting_ = false;
    return waiting;
  }
  bool CarrierLost() override {
    if (!in_char_waiting_ && requests_answered_ < Requests()) {
      Queue("\x1b[3;4R");
      ++requests_answered_;
    }
    return FakeLine::CarrierLost();
  }

 private:
  int Requests() const {
    int n = 0;
    for (size_t at = sent.find("\x1b[6n"); at != std::string::npos;
         at = sent.find("\x1b[6n", at + 1))
      ++n;
    return n;
  }
  int requests_answered_ = 0;
  bool in_char_waiting_ = false;
};

TEST(DetectAnsi, AReplyTakenInByTheCarrierTestIsStillSeen) {
  TestDoor t;
  auto* line = door_testing::PutOnDoor(*t, std::make_unique<ReplyDuringCarrierTest>());
  t->caller.ansi_enabled = 0;
  door::DetectAnsi(*t);
  EXPECT_EQ(t->caller.ansi_enabled, -1);
  EXPECT_TRUE(line->input.empty());
  EXPECT_EQ(t.clock.MonotonicMs(), 0);  // seen at once, not after the two seconds
}

// A line with a real terminal at its end: what the door sends is drawn there, and the
// terminal's answers come back as it sends them.
class TerminalLine : public door_testing::FakeLine {
 public:
  explicit TerminalLine(testing_support::CallerTerminal::Charset charset) : terminal(charset) {}
  void SendText(std::string_view bytes) override {
    FakeLine::SendText(bytes);
    terminal.Feed(bytes);
    Queue(terminal.TakeReplies());
  }
  testing_support::CallerTerminal terminal;
};

TEST(DetectAnsi, TheCallersCharacterSetIsFoundOutOrForced) {
  using Charset = testing_support::CallerTerminal::Charset;
  using dropfile::CallerCharset;
  struct Case {
    const char* what;
    Charset terminal;
    const char* flags;
    CallerCharset found;
  };
  const Case cases[] = {
      {"a UTF-8 terminal", Charset::kUtf8, "", CallerCharset::kUtf8},
      {"a code page 437 terminal", Charset::kCp437, "", CallerCharset::kCp437},
      {"CP437 forced on a UTF-8 terminal", Charset::kUtf8, "CP437", CallerCharset::kCp437},
      {"UTF8 forced on a code page 437 terminal", Charset::kCp437, "UTF8", CallerCharset::kUtf8},
  };
  for (const Case& c : cases) {
    TestDoor t;
    auto* line = door_testing::PutOnDoor(*t, std::make_unique<TerminalLine>(c.terminal));
    t->caller.ansi_enabled = 0;
    t->state.charset_forced = c.flags[0] != '\0';
    t->caller.caller_charset =
        std::string(c.flags) == "UTF8" ? CallerCharset::kUtf8 : CallerCharset::kCp437;
    door::DetectAnsi(*t);
    EXPECT_EQ(t->caller.ansi_enabled, -1) << c.what;
    EXPECT_EQ(t->caller.caller_charset, c.found) << c.what;
    // Asked only when not forced, answered at once, and nothing of it left on the screen.
    EXPECT_EQ(line->sent.find("\xe2\x94\x80") != std::string::npos, c.flags[0] == '\0') << c.what;
    EXPECT_EQ(t.clock.MonotonicMs(), 0) << c.what;
    EXPECT_EQ(line->terminal.Row(1), std::string(80, ' ')) << c.what;
    EXPECT_EQ(line->terminal.CursorCol(), 2) << c.what;  // after the probe's blank
    if (c.flags[0] == '\0') {
      EXPECT_EQ(line->utf8, c.found == CallerCharset::kUtf8) << c.what;
    }
  }
}

// A terminal on a loaded host: each answer comes a second and a half after its question.
class SlowTerminalLine : public TerminalLine {
 public:
  SlowTerminalLine(platform::FakeClock& clock)
      : TerminalLine(testing_support::CallerTerminal::Charset::kUtf8), clock_(clock) {}
  void SendText(std::string_view bytes) override {
    FakeLine::SendText(bytes);
    terminal.Feed(bytes);
    if (bytes.find("\x1b[6n") != std::string_view::npos) asked_at_ms_ = clock_.MonotonicMs();
  }
  bool CarrierLost() override {
    if (asked_at_ms_ >= 0 && clock_.MonotonicMs() - asked_at_ms_ >= 1500) {
      Queue(terminal.TakeReplies());
      asked_at_ms_ = -1;
    }
    return FakeLine::CarrierLost();
  }

 private:
  platform::FakeClock& clock_;
  int64_t asked_at_ms_ = -1;
};

TEST(DetectAnsi, ASlowTerminalsSecondAnswerIsWaitedForAndNotTakenAsKeys) {
  TestDoor t;
  auto* line = door_testing::PutOnDoor(*t, std::make_unique<SlowTerminalLine>(t.clock));
  t->caller.ansi_enabled = 0;
  door::DetectAnsi(*t);
  EXPECT_EQ(t->caller.ansi_enabled, -1);
  EXPECT_EQ(t->caller.caller_charset, dropfile::CallerCharset::kUtf8);
  EXPECT_TRUE(line->input.empty());  // the second answer did not come in as keys
}

TEST(DetectAnsi, SilenceLeavesTheDropFilesValueAfterTwoSeconds) {
  for (const int16_t before : {0, -1}) {
    TestDoor t;
    t->caller.ansi_enabled = before;
    door::DetectAnsi(*t);
    EXPECT_EQ(t->caller.ansi_enabled, before);
    EXPECT_EQ(t->caller.caller_charset, dropfile::CallerCharset::kCp437);
    EXPECT_EQ(t.clock.MonotonicMs(), platform::TickSecondsToMs(2));
  }
}

TEST(DetectAnsi, ALocalRunIsAnsi) {
  TestDoor t({.remote = false, .ansi = false});
  door::DetectAnsi(*t);
  EXPECT_EQ(t->caller.ansi_enabled, -1);
}

}  // namespace

namespace {

TEST(PressEnter, AnsiPromptOnRow23IsClearedAgainAfterTheKey) {
  TestDoor t;
  t->state.door_start_minute = 15 * 60;
  t->caller.minutes_left = 60;
  t->state.cursor_row = 5;
  t->state.cursor_col = 10;
  t.Type("x");
  door::PressEnterOrExit(*t);
  EXPECT_EQ(t->state.input_text, "x");
  EXPECT_FALSE(t->state.skip_newline);
  const std::string sent = t.ReadCaller();
  EXPECT_NE(sent.find("\x1b[23;"), std::string::npos) << sent;
  EXPECT_NE(sent.find("ENTER"), std::string::npos) << sent;
  CallerTerminal term;
  term.Feed(sent);
  EXPECT_EQ(term.Row(23), std::string(80, ' '));
}

TEST(PressEnter, PlainPromptIsPaddedAndTheKeyAddsNoNewLine) {
  testing_support::ScriptedConsole* keyboard = nullptr;
  TestDoor t({.ansi = false, .make_console = [&keyboard] {
                auto console = std::make_unique<testing_support::ScriptedConsole>();
                keyboard = console.get();
                return console;
              }});
  t->state.door_start_minute = 15 * 60;
  t->caller.minutes_left = 60;
  std::string before_key;
  keyboard->Add("", [&] {
    before_key = t.ReadCaller();
    t.Type("\r");
  });
  door::PressEnter(*t);
  EXPECT_EQ(t->state.input_text, "");
  EXPECT_NE(before_key.find(std::string(27, ' ') + " Press (ENTER) to Continue \r\n"),
            std::string::npos)
      << before_key;
  EXPECT_EQ(t.ReadCaller(), "");  // the ENTER exit sends no new line after the prompt
}

}  // namespace
