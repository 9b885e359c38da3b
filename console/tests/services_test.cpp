// The console services through the scripted console: colours, line input with echo and
// Backspace, timed waits on the virtual clock, the clock forms, program start, the failure path
// and its trap, and the printer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/host.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/work_folder.h"
#include "console/tests/test_files.h"

namespace console {
namespace {

using testing_support::file_bytes;
using ::testing_support::WorkFolder;
using testing_support::write_file;

// Cuts trailing spaces so that a screen row can be compared with its text alone. For a row of
// nothing but spaces find_last_not_of gives npos, npos + 1 wraps to 0, and erase(0) leaves an
// empty string.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Sets an environment variable for the life of the object, then puts the old value back.
class EnvironmentSetting {
 public:
  // A null value unsets the variable for the life of the object. The name is kept as a pointer and
  // not copied, so it must outlive the object; string literals do.
  EnvironmentSetting(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may no longer be valid after setenv or unsetenv.
    if (const char* old = std::getenv(name))
      old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Settings of the same variable must be undone in reverse order of their making, which the
  // scopes of local objects and members give by themselves.
  ~EnvironmentSetting() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, possibly over a newer setting.
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set at all, which differs from being set to an empty string:
  // the first is undone by unsetenv, the second by setenv.
  std::optional<std::string> old_;
};

// ---- screen services

TEST(Services, AbsentColourArgumentsKeepTheirValues) {
  ScriptedConsole console;
  set_colour(1, 2, 3);
  // One argument changes the foreground alone: 1, 2, 3 becomes 4, 2, 3. Two arguments then give 5,
  // 6, 3, with the border still from the first call.
  set_colour(4);
  EXPECT_EQ(console.screen().foreground(), 4);
  EXPECT_EQ(console.screen().background(), 2);
  EXPECT_EQ(console.screen().border(), 3);
  set_colour(5, 6);
  EXPECT_EQ(console.screen().foreground(), 5);
  EXPECT_EQ(console.screen().background(), 6);
  EXPECT_EQ(console.screen().border(), 3);
}

// A number that is not negative also gets a space in front, in the place of the minus sign. So 2
// prints as " 2 " and -5000 as "-5000 "; with WEEK and the bar that makes 4 + 3 + 6 + 1 = 14
// cells, and the cursor stands at column 15.
TEST(Services, PrintNumberAddsOneTrailingSpace) {
  ScriptedConsole console;
  print_text("WEEK");
  print_number(2.0f);
  print_number(-5000.0f);
  print_text("|");
  EXPECT_EQ(console.text_at(1, 1, 14), "WEEK 2 -5000 |");
  EXPECT_EQ(cursor_col(), 15);
}

// The text starts at column 10, yet the next row begins at column 1, not under the text. An empty
// print_line still moves down one row, here from 4 to 5.
TEST(Services, PrintLineGoesToColumnOneOfTheNextRow) {
  ScriptedConsole console;
  locate(3, 10);
  print_line("text");
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(cursor_col(), 1);
  print_line();
  EXPECT_EQ(cursor_row(), 5);
  EXPECT_EQ(console.text_at(3, 10, 4), "text");
}

TEST(Services, WidthCursorAndLabels) {
  ScriptedConsole console;
  print_text("gone");
  // Changing the width also clears the screen, so the word printed before it must not show in the
  // 40 spaces of row 1.
  set_width(40);
  EXPECT_EQ(screen_width(), 40);
  EXPECT_EQ(console.row_text(1), std::string(40, ' '));
  hide_key_labels();
  hide_cursor();
  EXPECT_FALSE(console.screen().cursor_visible());
  show_cursor();
  EXPECT_TRUE(console.screen().cursor_visible());
}

// ---- keys and line input

struct LineInputCase {
  const char* name;
  // The keys in the order they are pressed, with the Enter (\r) that ends the line; read_line
  // would otherwise go on waiting.
  std::string keys;
  // What read_line must return: no prompt, no Enter, and nothing that was erased.
  std::string typed;
  // Row 3 with the prompt and the echo, its trailing spaces cut. With nothing typed the prompt's
  // own last space goes too, which leaves "NAME?".
  std::string row_shown;
};

TEST(Services, ReadLineEchoesAndBackspaceErases) {
  // Some literals are split after a hex escape because \x takes in every hex digit that follows:
  // "\x7fD" would be read as one escape, while "\x7f" "D" is two characters. The split in "Pe\xa4"
  // "a" is there for the same reason.
  const LineInputCase cases[] = {
      {"plain", "John\r", "John", "NAME? John"},
      {"backspace", "AB\bC\r", "AC", "NAME? AC"},
      {"delete-left as 127",
       "AB\x7f\x7f"
       "D\r",
       "D", "NAME? D"},
      {"backspace cannot erase the prompt", "\b\bX\r", "X", "NAME? X"},
      {"erase all", "abc\b\b\b\r", "", "NAME?"},
      {"control keys are not typed", "a\x1b\tb\r", "ab", "NAME? ab"},
      {"empty", "\r", "", "NAME?"},
      {"a letter of the PC set beyond ASCII", "Jos\x82\r", "Jos\x82", "NAME? Jos\x82"},
      {"erased like any letter",
       "Pe\xa4\b\xa4"
       "a\r",
       "Pe\xa4"
       "a",
       "NAME? Pe\xa4"
       "a"},
  };
  for (const LineInputCase& c : cases) {
    ScriptedConsole console;
    console.type(c.keys);
    locate(3, 1);
    std::string typed;
    // Reading inside run turns keys that run out too early into an outcome other than returned,
    // which is then reported under the name of the case.
    const RunOutcome outcome = console.run([&] { typed = read_line("NAME? "); });
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned) << c.name;
    EXPECT_EQ(typed, c.typed) << c.name;
    EXPECT_EQ(trimmed(console.row_text(3)), c.row_shown) << c.name;
    // Enter leaves the cursor at the start of the row below the prompt, even when nothing was
    // typed.
    EXPECT_EQ(cursor_row(), 4) << c.name;
    EXPECT_EQ(cursor_col(), 1) << c.name;
  }
}

TEST(Services, ReadLineIgnoresKeysWithoutACharacter) {
  ScriptedConsole console;
  console.type("a");
  // The length must be given: a std::string made from the bare literal would stop at the zero byte
  // and be empty. The key must add nothing to the line and echo nothing, hence the blank cell
  // after "ab".
  console.type_key(std::string("\0H", 2));
  console.type("b\r");
  EXPECT_EQ(read_line(""), "ab");
  EXPECT_EQ(console.text_at(1, 1, 3), "ab ");
}

TEST(Services, BackspaceErasesAcrossAWrappedRow) {
  ScriptedConsole console;
  console.type("abc\b\bz\r");
  // On 80 columns a lands in column 79, b in column 80 and c in column 1 of the next row. The two
  // Backspaces take back c and then b across the row's end, and z goes into column 80.
  locate(1, 79);
  EXPECT_EQ(read_line(""), "az");
  EXPECT_EQ(console.text_at(1, 79, 2), "az");
  EXPECT_EQ(console.text_at(2, 1, 1), " ");
}

TEST(Services, TypingNeverScrollsTheScreen) {
  {
    // A line on the bottom row fills it and stops at its last cell.
    ScriptedConsole console;
    locate(24, 1);
    print_text("KEEP");
    // Cells 78 to 80 take a, b and c, and d is refused. The two Backspaces then remove c and b, so
    // z follows a. Had d been kept in the line without being shown, the first Backspace would have
    // been spent on it.
    locate(25, 78);
    console.type("abcd\b\bz");
    const RunOutcome outcome = console.run([] { read_line(""); });
    // The script holds no Enter, so read_line is still waiting when the keys run out, and the
    // screen is seen as the typing left it.
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(console.text_at(25, 78, 3), "az ");
    EXPECT_EQ(console.text_at(24, 1, 4), "KEEP");
  }
  {
    // A line above it stops at the end of row 24, so that Enter has a row to go to.
    ScriptedConsole console;
    locate(1, 1);
    print_text("KEEP");
    // Three cells are left on the row, so d is dropped from the returned line as well as from the
    // screen. KEEP on row 1 would have moved up if Enter had scrolled.
    locate(24, 78);
    console.type("abcd\r");
    EXPECT_EQ(read_line(""), "abc");
    EXPECT_EQ(console.text_at(24, 78, 3), "abc");
    EXPECT_EQ(console.text_at(1, 1, 4), "KEEP");
    EXPECT_EQ(cursor_row(), 25);
  }
}

TEST(Services, ReadLineTakesAtMostTwoHundredFiftyFiveCharacters) {
  ScriptedConsole console;
  // Of the 300 letters the last 45 are dropped without ending the line; the Enter after them must
  // still be taken, or the read would run out of keys.
  std::string typed(300, 'x');
  typed += '\r';
  console.type(typed);
  EXPECT_EQ(read_line(""), std::string(255, 'x'));
}

TEST(Services, FlushKeysDropsOnlyKeysTypedAhead) {
  ScriptedConsole console;
  // Keys typed ahead count as already waiting when flush_keys runs, while those given with type
  // are still to come. So a and b are lost and c is the next key read.
  console.type_ahead("ab");
  console.type("c");
  flush_keys();
  EXPECT_EQ(read_key(), "c");
}

TEST(Services, ADigitKeyHasItsValueAndNoOtherKeyHasOne) {
  // The characters / and : stand directly before 0 and after 9 in ASCII, so they catch a range
  // check that is off by one. A key of two characters has no value even if both are digits, nor
  // does the empty string of a poll that found no key.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"0", 0},
      {"7", 7},
      {"9", 9},
      {"a", std::nullopt},
      {"/", std::nullopt},
      {":", std::nullopt},
      {"12", std::nullopt},
      {"", std::nullopt},
      {std::string("\0G", 2), std::nullopt},  // a key without a character
  };
  for (const auto& [key, value] : cases) EXPECT_EQ(digit_of_key(key), value) << key;
}

// A menu's digit: keys outside the menu, digits among them, pass without echo.
TEST(Services, AMenuDigitIsTheFirstKeyAmongTheMenusNumbers) {
  ScriptedConsole console;
  // For the menu 1 to 4 the keys x, 0, Enter, 5 and Escape are passed over and 3 is taken. The
  // second call goes on from there, passes the key without a character and takes 2. The literal is
  // split so that the 3 is not read as part of \x1b.
  console.type("x0\r5\x1b" "3");
  console.type(std::string("\0;", 2));
  console.type("2");
  // A copy and not a reference, so that the screen after the two reads can be compared with the
  // screen before them.
  const Screen before = console.screen();
  EXPECT_EQ(read_menu_digit(1, 4), 3);
  EXPECT_EQ(read_menu_digit(1, 2), 2);
  EXPECT_EQ(console.screen().row_text(before.row()), before.row_text(before.row()));
  EXPECT_EQ(console.screen().row(), before.row());
  EXPECT_EQ(console.screen().col(), before.col());
}

TEST(Services, KeysTypedAheadComeBeforeTheScriptedOnes) {
  ScriptedConsole console;
  console.type_ahead("ab");
  console.type("c");
  EXPECT_EQ(read_key(), "a");
  // read_key and poll_key take from the same queue, so mixing them keeps the order of the keys.
  EXPECT_EQ(poll_key(), "b");
  EXPECT_EQ(read_key(), "c");
}

TEST(Services, APollLoopSeesNoKeyDuringAPauseAndTheClockMoves) {
  ScriptedConsole console;
  console.pause(0.5);
  console.type("x");
  int empty_polls = 0;
  std::string key;
  while ((key = poll_key()).empty()) ++empty_polls;
  EXPECT_EQ(key, "x");
  // The time is a sum of many small steps, so it is compared with a tolerance and not exactly.
  EXPECT_NEAR(console.elapsed_seconds(), 0.5, 1e-9);
  // A pause of 0.5 seconds over 50 empty polls comes to 0.01 seconds a poll.
  EXPECT_EQ(empty_polls, 50);
}

TEST(Services, ReadKeyWaitsThroughAPause) {
  ScriptedConsole console;
  console.pause(12.25);
  console.type("k");
  EXPECT_EQ(read_key(), "k");
  // One blocking read moves the clock over the whole pause, with no polling by the program.
  EXPECT_DOUBLE_EQ(console.elapsed_seconds(), 12.25);
}

TEST(Services, TimedWaitsLetAPauseGoBy) {
  ScriptedConsole console;
  console.pause(1.0);
  console.type("k");
  // This first poll starts the pause, which does not begin before the program looks for a key.
  // Without it the wait below would not count towards the pause.
  EXPECT_EQ(poll_key(), "");
  // 335 iterations make one second, just the length of the pause.
  busy_wait(335);
  EXPECT_EQ(poll_key(), "k");
}

TEST(Services, WaitingForAKeyAfterTheScriptEndsTheRun) {
  ScriptedConsole console;
  console.type("1");
  EXPECT_EQ(console.run([] { read_key(); }).kind, RunOutcome::Kind::returned);
  // The script belongs to the console and not to a run: the first run took its one key, so the
  // same program now finds none.
  EXPECT_EQ(console.run([] { read_key(); }).kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(console
                .run([] {
                  // A loop of polls has to be ended from within poll_key once the script is used
                  // up; it would otherwise turn for ever.
                  while (poll_key().empty()) {
                  }
                })
                .kind,
            RunOutcome::Kind::keys_exhausted);
}

TEST(Services, WaitingForAKeyShowsTheScreenFirst) {
  ScriptedConsole console;
  console.type("k");
  print_text("question?");
  read_key();
  // Stops the test before back() is called on an empty list, which is undefined.
  ASSERT_FALSE(console.presented().empty());
  EXPECT_EQ(console.presented().back().row_text(1).substr(0, 9), "question?");
}

// ---- timed waits and the clock

struct WaitCase {
  // A float, so a count may carry a fraction or be negative.
  float iterations;
  double seconds;
};

TEST(Services, BusyWaitWaitsWholeIterationsOfOneThreeHundredThirtyFifth) {
  // Fractions are cut off, not rounded: 670.7 counts as 670, and 670 / 335 = 2 seconds, while 0.9
  // counts as 0. Negative counts wait no time.
  const WaitCase cases[] = {{335, 1.0}, {670.7f, 2.0}, {1, 1.0 / 335},      {0.9f, 0},
                            {0, 0},     {-5, 0},       {2000, 2000.0 / 335}};
  for (const WaitCase& c : cases) {
    ScriptedConsole console;
    busy_wait(c.iterations);
    EXPECT_DOUBLE_EQ(console.elapsed_seconds(), c.seconds) << c.iterations;
  }
}

TEST(Services, TimedWaitsShowTheScreenBeforeWaiting) {
  ScriptedConsole console;
  print_text("phrase");
  busy_wait(10);
  clear_screen();
  wait_seconds(2.5);
  EXPECT_DOUBLE_EQ(console.elapsed_seconds(), 10.0 / 335 + 2.5);
  // One frame for each wait: the phrase, then the cleared screen. Text that was replaced before
  // any wait or read would otherwise go unseen.
  ASSERT_EQ(console.presented().size(), 2u);
  EXPECT_EQ(console.presented()[0].row_text(1).substr(0, 6), "phrase");
  EXPECT_EQ(trimmed(console.presented()[1].row_text(1)), "");
}

// Waits asked for with values from outside (an endless one, one that is no number) neither hang
// nor spin: the longest lasts a day, the meaningless none.
TEST(Services, TimedWaitsAreSafeForAnyLength) {
  struct Case {
    const char* name;
    // Stored here and called later inside run, so the lambdas capture the limits by value.
    std::function<void()> wait;
    double waited;
  };
  const float huge = std::numeric_limits<float>::max();
  const double infinite = std::numeric_limits<double>::infinity();
  const double not_a_number = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"busy_wait of the largest float", [=] { busy_wait(huge); }, longest_wait_seconds},
      {"busy_wait of infinity", [=] { busy_wait(static_cast<float>(infinite)); },
       longest_wait_seconds},
      {"busy_wait of NaN", [=] { busy_wait(static_cast<float>(not_a_number)); }, 0},
      {"wait_seconds of infinity", [=] { wait_seconds(infinite); }, longest_wait_seconds},
      {"wait_seconds of 1e300", [] { wait_seconds(1e300); }, longest_wait_seconds},
      {"wait_seconds of NaN", [=] { wait_seconds(not_a_number); }, 0},
      {"wait_seconds of minus infinity", [=] { wait_seconds(-infinite); }, 0},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    EXPECT_EQ(console.run(c.wait).kind, RunOutcome::Kind::returned) << c.name;
    EXPECT_EQ(console.elapsed_seconds(), c.waited) << c.name;
    // The wait is added to the virtual clock, so an infinite or NaN wait that got through would
    // spoil every later reading of the time.
    EXPECT_TRUE(std::isfinite(clock_seconds())) << c.name;
  }
}

TEST(Services, TheClockFollowsTheVirtualTime) {
  ScriptedConsole console;
  // Seconds since midnight: the virtual day starts at ten o'clock, and 10 * 3600 = 36000.
  EXPECT_FLOAT_EQ(clock_seconds(), 36000.0f);
  EXPECT_EQ(today_date(), "03-10-2026");
  wait_seconds(61.5);
  EXPECT_FLOAT_EQ(clock_seconds(), 36061.5f);
  // The whole parts only: 36061.5 seconds are 10 hours, 1 minute and 1.5 seconds, and the half
  // second is cut off.
  const TimeOfDay now = time_of_day();
  EXPECT_EQ(now.hours, 10);
  EXPECT_EQ(now.minutes, 1);
  EXPECT_EQ(now.seconds, 1);
}

struct DateCase {
  // Year, month, day, hours, minutes, seconds and the fraction of a second.
  LocalTime start;
  double wait;
  const char* date;
  int hours, minutes, seconds;
};

TEST(Services, TheDateTurnsOverAtMidnight) {
  // 2028 is a leap year, so 28 February is followed by the 29th; in 2027 it is followed by 1
  // March. In the second case 59.5 + 1 seconds pass midnight by half a second, which still reads
  // as 0:00:00. The last case waits for nothing and checks the leading zeros of the date.
  const DateCase cases[] = {
      {{2026, 12, 31, 23, 59, 59, 0}, 2, "01-01-2027", 0, 0, 1},
      {{2028, 2, 28, 23, 59, 59, 0.5}, 1, "02-29-2028", 0, 0, 0},
      {{2027, 2, 28, 23, 0, 0, 0}, 3600, "03-01-2027", 0, 0, 0},
      {{2026, 7, 4, 8, 5, 9, 0}, 0, "07-04-2026", 8, 5, 9},
  };
  for (const DateCase& c : cases) {
    ScriptedConsole console;
    // Time that passed before the clock was set must not be added to the new time; these 5 seconds
    // would show up in the expected values.
    wait_seconds(5);
    console.set_local_time(c.start);
    wait_seconds(c.wait);
    EXPECT_EQ(today_date(), c.date) << c.date;
    const TimeOfDay now = time_of_day();
    EXPECT_EQ(now.hours, c.hours) << c.date;
    EXPECT_EQ(now.minutes, c.minutes) << c.date;
    EXPECT_EQ(now.seconds, c.seconds) << c.date;
  }
}

TEST(Services, TheWideScreenSettingsWords) {
  // No word at all and an unknown word both fall back to automatic, so a misspelt setting is not
  // an error.
  EXPECT_EQ(wide_screen_from(nullptr), WideScreen::automatic);
  EXPECT_EQ(wide_screen_from("auto"), WideScreen::automatic);
  EXPECT_EQ(wide_screen_from("on"), WideScreen::on);
  EXPECT_EQ(wide_screen_from("off"), WideScreen::off);
  EXPECT_EQ(wide_screen_from("sideways"), WideScreen::automatic);
}

// ---- program start

TEST(Services, StartProgramHandsOnTheNameAndTheValues) {
  ScriptedConsole console;
  // The empty string in the middle must arrive as a value of its own; if it were dropped, the
  // number after it would move up a place.
  const std::vector<ChainValue> chain = {std::string("1"), std::string(), 6.0f};
  const RunOutcome outcome = console.run([&] { start_program("QSTNR1", chain); });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::program_started);
  EXPECT_EQ(outcome.started_program, "QSTNR1");
  EXPECT_EQ(outcome.chain, chain);
}

TEST(Services, TheOutsideProgramsEndTheProgramNormallyWhenAbsent) {
  for (const char* outside : {"return", "preview"}) {
    ScriptedConsole console;
    // These two names are the exception: when they cannot be started the program ends with status
    // 0 and no failure. The next test shows the rule for other names.
    console.make_unavailable(outside);
    const RunOutcome outcome = console.run([&] { start_outside_program(outside); });
    EXPECT_EQ(outcome.kind, RunOutcome::Kind::ended) << outside;
    EXPECT_EQ(outcome.status, 0) << outside;
    EXPECT_FALSE(outcome.failure) << outside;
  }
}

TEST(Services, AnyOtherMissingProgramIsAStartFailure) {
  ScriptedConsole console;
  console.make_unavailable("QSTNR1");
  const RunOutcome outcome = console.run([] { start_program("QSTNR1"); });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::ended);
  EXPECT_EQ(outcome.status, 1);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(failure_message(*outcome.failure), "start QSTNR1: no such program");
  // The kind lets a caller tell a program that does not exist from other failures without
  // comparing the text of the reason.
  EXPECT_EQ(outcome.failure->kind, FailureKind::not_there);
}

TEST(Services, UnderATrapAMissingProgramReturnsToTheCaller) {
  ScriptedConsole console;
  console.make_unavailable("QSTNR1");
  bool returned = false;
  const RunOutcome outcome = console.run([&] {
    FailureTrap trap;
    start_program("QSTNR1");
    // Reached only if start_program comes back, so the flag proves both the return and the record.
    // The failure is read after failed() has said that there is one.
    returned = trap.failed() && trap.failure().operation == "start";
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
  EXPECT_TRUE(returned);
}

TEST(Services, StartProgramClosesTheFilesFirst) {
  WorkFolder folder;
  ScriptedConsole console;
  console.run([] {
    open_output(1, "KEPT.TXT");
    write_line(1, {"written before the start"});
    // Nothing else closes file 1, and the console is still alive when the file is read below, so
    // the line can have reached the disk only through the start.
    start_program("next");
  });
  EXPECT_EQ(file_bytes("KEPT.TXT"), "written before the start\r\n");
}

TEST(Services, TheProgramStartedSeesTheValuesHandedOn) {
  ScriptedConsole console;
  // One value of each sort: text, empty text, a number, text of 40 spaces that must not be
  // trimmed, and an array of 16-bit integers.
  const std::vector<ChainValue> chain = {std::string("1"), std::string(), 30.0f,
                                         std::string(40, ' '),
                                         std::vector<std::int16_t>{0, 10, 0, 0}};
  console.set_received_chain(chain);
  EXPECT_EQ(received_chain(), chain);
}

TEST(Services, AdoptedHandoverIsTheScreenAndTheValuesToStartFrom) {
  ScriptedConsole console;
  Screen last_page;
  last_page.locate(20, 8);
  last_page.print_text("page four");
  adopt_handover(last_page, {std::string("1"), 6.0f});
  EXPECT_EQ(console.text_at(20, 8, 9), "page four");
  EXPECT_EQ(received_chain(), (std::vector<ChainValue>{std::string("1"), 6.0f}));
  // The nine characters of "page four" fill columns 8 to 16, so the adopted cursor stands at
  // column 17 and the new text joins on.
  print_text(" and more");
  EXPECT_EQ(console.text_at(20, 8, 18), "page four and more") << "the print position came along";
}

// ---- failures and the trap

TEST(Services, TheFailureMessageNamesOperationFileAndReason) {
  EXPECT_EQ(failure_message({"open", "INTRO.COP", "No such file or directory"}),
            "open INTRO.COP: No such file or directory");
  // Without a file the space before it goes too, so that the operation is followed directly by the
  // colon.
  EXPECT_EQ(failure_message({"print", "", "no printer"}), "print: no printer");
}

// Text from a file reaches the message as it was read: it must not drive the terminal, nor
// turn the one line into kilobytes.
TEST(Services, TheFailureMessageEscapesRawBytesAndCutsLongParts) {
  // A control byte becomes \x and two hex digits, while printable characters, the quotes among
  // them, stay as they are.
  EXPECT_EQ(failure_message({"read", "TOPSC.dat", "item 3 is \"\x1b[?1049h\x1b]0;owned\x07\""}),
            "read TOPSC.dat: item 3 is \"\\x1b[?1049h\\x1b]0;owned\\x07\"");
  // Bytes beyond ASCII are escaped one by one even where they form a valid UTF-8 letter, and the
  // line break is escaped so that the message stays on one line.
  EXPECT_EQ(failure_message({"open", "caf\xc3\xa9\n.txt", "gone"}),
            "open caf\\xc3\\xa9\\x0a.txt: gone");
  // An empty reason is replaced by "failed". DEL and the tab count as control bytes.
  EXPECT_EQ(failure_message({"read", "a\x7f\tb", ""}), "read a\\x7f\\x09b: failed");

  // Each of the 5000 bytes would grow to four characters, 20000 in all, so the cut has to hold for
  // the escaped length and not for the length read.
  const std::string line = failure_message({"read", "TOPSC.dat", std::string(5000, '\x01')});
  EXPECT_LT(line.size(), 300u);
  EXPECT_EQ(line.substr(line.size() - 3), "...");
  EXPECT_EQ(line.find('\x01'), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 7), "\\x01...") << "no escape is cut in two";
}

TEST(Services, EndWithFailureIsNotCaughtByATrap) {
  ScriptedConsole console;
  const RunOutcome outcome = console.run([] {
    FailureTrap trap;
    // A trap holds back failures of the services, but a program that asks for its own end gets it,
    // trap or no trap.
    end_with_failure({"check", "TOPSC.dat", "unusable"});
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::ended);
  EXPECT_EQ(outcome.status, 1);
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->reason, "unusable");
}

TEST(Services, AFailureAfterTheTrapIsGoneEndsTheProgram) {
  WorkFolder folder;
  ScriptedConsole console;
  const RunOutcome outcome = console.run([] {
    {
      FailureTrap trap;
      // The work folder is empty, so both opens fail. The first is held by the trap and the run
      // goes on; the second comes after the trap's scope and ends it. The outcome must name the
      // second file, not the one recorded earlier.
      open_input(1, "A.TXT");
    }
    open_input(1, "B.TXT");
  });
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->file, "B.TXT");
}

TEST(Services, AnInnerTrapSharesTheOuterOnesRecord) {
  WorkFolder folder;
  ScriptedConsole console;
  FailureTrap outer;
  {
    FailureTrap inner;
    // The failure happens under the inner trap but is still on record after that trap is gone.
    open_input(1, "A.TXT");
  }
  EXPECT_TRUE(outer.failed());
  // The outer trap is still in force, so this failure does not end the program either. The record
  // keeps the first failure, A.TXT, and is not overwritten.
  open_input(1, "B.TXT");
  EXPECT_EQ(outer.failure().file, "A.TXT");
}

TEST(ServicesWithoutConsoleDeathTest, WaitingForAKeyWithoutAConsoleEndsTheProgram) {
  // EXPECT_EXIT runs the read in a child process, since it ends the process for real, and matches
  // the text against the child's standard error. No ScriptedConsole is made here, so no console is
  // attached.
  EXPECT_EXIT(read_key(), ::testing::ExitedWithCode(1), "read keyboard: no console is attached");
}

// ---- printer

// The service hands a job over at end_print_job, at a program start and at every end; the
// scripted console keeps each job for the test.
TEST(Services, PrintJobsAreHandedOverAtTheirEndAtAProgramStartAndAtAFailure) {
  struct Case {
    const char* name;
    std::function<void()> program;
    // The jobs in the order they were handed over, each a list of its lines. An empty list means
    // that no job was made, which is not the same as one job without lines.
    std::vector<PrintJob> jobs;
  };
  const std::vector<Case> cases = {
      {"ended twice",
       [] {
         printer_line("one");
         printer_line("two");
         end_print_job();
         end_print_job();  // nothing printed since: no empty job
         printer_line("three");
         end_print_job();
       },
       {{"one", "two"}, {"three"}}},
      {"a program started",
       [] {
         printer_line("report");
         start_outside_program("preview");
       },
       {{"report"}}},
      {"a failure",
       [] {
         printer_line("half a report");
         end_with_failure({"read", "RDQCOPY1.", "too short"});
       },
       {{"half a report"}}},
      {"nothing printed", [] { end_print_job(); }, {}},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    console.run(c.program);
    EXPECT_EQ(console.print_jobs(), c.jobs) << c.name;
  }
}

// The job keeps the PC's bytes: the printer, not the service, turns them into its characters.
TEST(Services, TheRecordedJobHoldsThePCsCharacters) {
  ScriptedConsole console;
  printer_line("Jos\x82 \xab");
  end_print_job();
  EXPECT_EQ(console.print_jobs(), std::vector<PrintJob>{{"Jos\x82 \xab"}});
}

// The machine's printer (the file of PRINTER_FILE or the spooler) from here on.

TEST(Services, PrinterLinesAreAppendedToThePrinterFile) {
  // The files are named by relative paths, so the work folder must be made before them.
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  write_file("printed.txt", "earlier\n");
  EnvironmentSetting printer("PRINTER_FILE", "printed.txt");
  printer_line("     line 1");
  printer_line("");
  printer_line("     line 3");
  end_print_job();
  // The text already in the file stays, the blank line is kept, and each line ends in \n alone,
  // unlike the \r\n of the program's own text files.
  EXPECT_EQ(file_bytes("printed.txt"), "earlier\n     line 1\n\n     line 3\n");
}

// The report is PC text; printed lines go out in the user's characters: UTF-8 in a UTF-8
// locale, the PC's bytes unchanged in any other.
TEST(Services, PrintedLinesAreInTheUsersCharacters) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  EnvironmentSetting printer("PRINTER_FILE", "printed.txt");
  // Copied into a string because later calls of setlocale may overwrite the text it points to.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no UTF-8 locale here";
  printer_line("Jos\x82 \xab");
  // The locale changes in the middle of one job. The first line must come out in UTF-8 and the
  // second in raw bytes, so each line is converted under the locale in force when it is printed,
  // not at the end of the job.
  std::setlocale(LC_CTYPE, "C");
  printer_line("Jos\x82 \xab");
  // The locale belongs to the whole process and would otherwise carry over into the tests that
  // follow.
  std::setlocale(LC_CTYPE, previous.c_str());
  end_print_job();
  EXPECT_EQ(file_bytes("printed.txt"), "Jos\u00e9 \u00bd\nJos\x82 \xab\n");
}

TEST(Services, APrinterFileThatCannotBeWrittenIsAPrintFailure) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  EnvironmentSetting printer("PRINTER_FILE", "no/such/folder/printer.txt");
  const RunOutcome outcome = console.run([] { printer_line("x"); });
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->operation, "print");
  EXPECT_EQ(outcome.failure->file, "no/such/folder/printer.txt");
  // The reason is the system's own text for the error, so it is compared with strerror and not
  // with a fixed wording.
  EXPECT_EQ(outcome.failure->reason, std::strerror(ENOENT));
}

// A link planted at the printer file's name, to a file of someone else's choosing, is refused
// and says so; the file it points at gets nothing.
TEST(Services, ALinkAtThePrinterFilesNameIsNotFollowed) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  write_file("theirs.txt", "theirs\n");
  ASSERT_EQ(::symlink("theirs.txt", "printed.txt"), 0);
  EnvironmentSetting printer("PRINTER_FILE", "printed.txt");
  const RunOutcome outcome = console.run([] { printer_line("     Wren Halloway"); });
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->operation, "print");
  EXPECT_EQ(outcome.failure->file, "printed.txt");
  EXPECT_EQ(outcome.failure->reason, "it is a symbolic link, which is not followed");
  // The refusal alone is not enough: the file behind the link must hold the same bytes as before.
  EXPECT_EQ(file_bytes("theirs.txt"), "theirs\n");
}

// A temporary folder to work in whose bin/lp, a shell script, is the only spooler to be found:
// PATH is that bin folder alone and PRINTER_FILE is unset.
class FakeSpooler {
 public:
  explicit FakeSpooler(const std::string& script) {
    // Runs after the members below are set up, so the bin folder already exists. The file must
    // also be made executable before it can be started as lp. As PATH holds nothing but bin, the
    // scripts name their tools in full, as in /bin/cat.
    write_file("bin/lp", "#!/bin/sh\n" + script);
    ::chmod("bin/lp", 0755);
  }

 private:
  // Makes the folder and gives its absolute path, so that PATH stays right whatever the current
  // folder is. It must be called once the work folder is in place.
  static std::string bin_folder_made() {
    std::filesystem::create_directory("bin");
    return std::filesystem::absolute("bin").string();
  }
  // The order of the members matters, as they are built from top to bottom: the work folder comes
  // first because path_ creates bin inside it. They are taken down in reverse, so the environment
  // is restored before the folder goes.
  WorkFolder folder_;
  EnvironmentSetting printer_{"PRINTER_FILE", nullptr};
  // The string behind c_str() lives until the constructor returns, which is long enough because
  // setenv copies the value.
  EnvironmentSetting path_{"PATH", bin_folder_made().c_str()};
};

TEST(Services, WithoutAPrinterFileTheLinesGoToTheSpoolerAsOneJob) {
  // The > empties job.txt at each start of the script, so a spooler started once for each line
  // would leave just the last line in it.
  FakeSpooler spooler("exec /bin/cat > job.txt\n");
  ScriptedConsole console(ScriptedPrinter::machine);
  printer_line("first");
  printer_line("second");
  end_print_job();
  // Read straight after end_print_job, so that call has to wait until the spooler has finished.
  EXPECT_EQ(file_bytes("job.txt"), "first\nsecond\n");
}

TEST(Services, StartingAnotherProgramHandsTheJobToTheSpooler) {
  FakeSpooler spooler("exec /bin/cat > job.txt\n");
  ScriptedConsole console(ScriptedPrinter::machine);
  const RunOutcome outcome = console.run([] {
    printer_line("report");
    start_outside_program("preview");
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::program_started);
  EXPECT_EQ(file_bytes("job.txt"), "report\n");
}

TEST(Services, AMissingSpoolerIsAPrintFailure) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  std::filesystem::create_directory("empty");
  EnvironmentSetting printer("PRINTER_FILE", nullptr);
  // PATH leads to an empty folder, so no lp can be found, even on a machine that has one.
  EnvironmentSetting path("PATH", (folder.path() / "empty").c_str());
  const RunOutcome outcome = console.run([] { printer_line("x"); });
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(failure_message(*outcome.failure), std::string("print lp: ") + std::strerror(ENOENT));
}

TEST(Services, ASpoolerThatRefusesTheJobIsAPrintFailureWithItsReason) {
  // The first script reads the whole job and then refuses it; the second exits without reading, so
  // writing to it may fail. Both must report what lp wrote to its standard error, not the failed
  // write.
  const char* spoolers[] = {
      "/bin/cat > /dev/null\necho 'lp: no default destination' >&2\nexit 1\n",
      "echo 'lp: no default destination' >&2\nexit 1\n",  // gone before the lines arrive
  };
  for (const char* spooler : spoolers) {
    FakeSpooler fake(spooler);
    ScriptedConsole console(ScriptedPrinter::machine);
    const RunOutcome outcome = console.run([] {
      for (int line = 1; line <= 56; ++line) printer_line(std::string(70, 'x'));
      end_print_job();
    });
    ASSERT_TRUE(outcome.failure) << spooler;
    // The first lp is the file named in the failure; the second is part of the spooler's own
    // words, taken over without their line break.
    EXPECT_EQ(failure_message(*outcome.failure), "print lp: lp: no default destination") << spooler;
  }
}

// A spooler that never finishes (a queue that does not answer) is given up after a time limit,
// with everything it started, and the job is a print failure saying so.
TEST(Services, ASpoolerThatHangsIsStoppedAndAPrintFailure) {
  // The script leaves one sleep in the background and turns into another, so stopping the one
  // process that was started would leave the other running.
  FakeSpooler fake("/bin/sleep 1000 &\nexec /bin/sleep 1000\n");
  ScriptedConsole console(ScriptedPrinter::machine);
  // Real time, because the virtual clock says nothing about how long another process takes.
  const auto started = std::chrono::steady_clock::now();
  const RunOutcome outcome = console.run([] {
    for (int line = 1; line <= 56; ++line) printer_line(std::string(70, 'x'));
    end_print_job();
  });
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(failure_message(*outcome.failure),
            "print lp: the print spooler did not take the job within 10 seconds");
  // Far above the limit of 10 seconds, to allow for a slow machine, and far below the 1000 seconds
  // of the sleeps.
  EXPECT_LT(waited, 60.0) << "given up, not waited for";
}

// Past a file-size limit a write fails like one to a full disk: a print failure, never the
// signal that would end the program on the spot.
TEST(Services, APrinterFilePastTheFileSizeLimitIsAPrintFailure) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  EnvironmentSetting printer("PRINTER_FILE", "printed.txt");
  rlimit previous{};
  ::getrlimit(RLIMIT_FSIZE, &previous);
  rlimit limit = previous;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards. Each line takes 71 bytes with its line break, so the first fits into 100
  // bytes and the second, ending at 142, does not.
  limit.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const RunOutcome outcome = console.run([] {
    for (int line = 1; line <= 56; ++line) printer_line(std::string(70, 'x'));
  });
  ::setrlimit(RLIMIT_FSIZE, &previous);
  // Checked after the old limit is back, since a failed ASSERT leaves the test at once and the low
  // limit would stay for the tests that follow.
  ASSERT_TRUE(outcome.failure);
  EXPECT_EQ(outcome.failure->operation, "print");
  EXPECT_EQ(outcome.failure->file, "printed.txt");
  EXPECT_EQ(outcome.failure->reason, std::strerror(EFBIG));
}

TEST(Services, AProgramEndingInAFailureStillHandsOverItsJob) {
  FakeSpooler spooler("exec /bin/cat > job.txt\n");
  ScriptedConsole console(ScriptedPrinter::machine);
  const RunOutcome outcome = console.run([] {
    printer_line("half a report");
    // The job is still open here. Ending with a failure must hand it over and wait for the
    // spooler, and the outcome stays that of the failure.
    end_with_failure({"read", "RDQCOPY1.", "too short"});
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::ended);
  EXPECT_EQ(file_bytes("job.txt"), "half a report\n");
}

TEST(Services, UnderATrapAFailedPrintIsRecordedAndTheProgramGoesOn) {
  WorkFolder folder;
  ScriptedConsole console(ScriptedPrinter::machine);
  EnvironmentSetting printer("PRINTER_FILE", "missing/printer.txt");
  FailureTrap trap;
  printer_line("x");
  // The failure is on record right after printer_line, with no end_print_job, so the file is
  // opened when a line is printed and not when the job ends.
  EXPECT_TRUE(trap.failed());
  EXPECT_EQ(trap.failure().operation, "print");
}

}  // namespace
}  // namespace console
