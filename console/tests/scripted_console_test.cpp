// The scripted console itself: reading the screen back, the frames presented, the outcomes of a
// run, and the fresh state each console starts from.
#include "console/scripted/scripted_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/testing/work_folder.h"
#include "console/tests/test_files.h"

namespace console {
namespace {

using ::testing_support::WorkFolder;
using testing_support::write_file;

TEST(ScriptedConsole, TheScreenReadsBackAsTextAndColouredCells) {
  // The free functions below take no console argument: they act on the scripted console that is
  // alive, and its methods read the result back.
  ScriptedConsole console;
  set_width(40);
  // 31 is 16 + 15, so the cells read back as foreground 15 with the blink flag set.
  set_colour(31, 0);
  locate(7, 14);
  print_line("CASTING CALL");
  set_colour(9, 7);
  locate(13, 2);
  print_text("\"SPACE WARS\"");
  // 13 spaces before column 14, 12 characters of text and 15 spaces make up the 40 columns.
  EXPECT_EQ(console.row_text(7), std::string(13, ' ') + "CASTING CALL" + std::string(15, ' '));
  EXPECT_EQ(console.text_at(13, 2, 12), "\"SPACE WARS\"");
  // Ten characters are asked for from column 39, but columns 39 and 40 are all that remain, so two
  // come back.
  EXPECT_EQ(console.text_at(13, 39, 10), "  ") << "clipped at the last column";
  EXPECT_EQ(console.cell(7, 14).fg, 15);
  EXPECT_TRUE(console.cell(7, 14).blink);
  EXPECT_EQ(console.cell(13, 2).fg, 9);
  EXPECT_EQ(console.cell(13, 2).bg, 7);
  EXPECT_FALSE(console.cell(13, 2).blink);
}

TEST(ScriptedConsole, DumpJoinsTheRowsWithoutTrailingSpaces) {
  ScriptedConsole console;
  locate(1, 3);
  print_text("a");
  locate(3, 1);
  print_text("b c  ");
  const std::string dump = console.dump();
  // The empty row 2 still gives its line break, and the two spaces printed after "b c" are
  // dropped.
  EXPECT_EQ(dump.substr(0, 10), "  a\n\nb c\n\n");
  // The line breaks stand between the 25 rows, with none after the last, hence 24.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 24);
}

TEST(ScriptedConsole, AFrameIsKeptOnceHoweverOftenItIsPresented) {
  ScriptedConsole console;
  console.pause(1.0);
  console.type("x");
  print_text("waiting");
  // The key is held back by the pause of one second, so this loop polls with an unchanged screen,
  // and those polls must leave a single frame.
  while (poll_key().empty()) {
  }
  print_text(" done");
  flush_screen();
  ASSERT_EQ(console.presented().size(), 2u);
  // The space after "waiting" shows that this frame was taken before " done" was printed.
  EXPECT_EQ(console.presented()[0].row_text(1).substr(0, 8), "waiting ");
  EXPECT_EQ(console.presented()[1].row_text(1).substr(0, 12), "waiting done");
}

TEST(ScriptedConsole, ARunEndsWhenTheProgramEndsOrReturns) {
  ScriptedConsole console;
  EXPECT_EQ(console.run([] {}).kind, RunOutcome::Kind::returned);
  const RunOutcome ended = console.run([] {
    end_with_failure({"read", "RDQCOPY1.", "too short"});
  });
  EXPECT_EQ(ended.kind, RunOutcome::Kind::ended);
  EXPECT_EQ(ended.status, 1);
  ASSERT_TRUE(ended.failure);
  // The file is named as it lies on the disk, without the closing dot of "no extension".
  EXPECT_EQ(failure_message(*ended.failure), "read RDQCOPY1: too short");
}

TEST(ScriptedConsole, EachConsoleStartsFromFreshServices) {
  WorkFolder folder;
  write_file("DATA.TXT", "line\r\n");
  {
    // The inner block destroys this console before the second one is made. It leaves a chain
    // value, colours, text, an open file and a random seed behind.
    ScriptedConsole first;
    first.set_received_chain({std::string("1")});
    set_colour(14, 4);
    print_text("left behind");
    open_input(1, "DATA.TXT");
    seed_random(99);
  }
  ScriptedConsole second;
  // A blank screen dumps as 25 empty rows, which is 24 line breaks and nothing else.
  EXPECT_EQ(second.dump(), std::string(24, '\n'));
  EXPECT_EQ(second.screen().background(), 0);
  EXPECT_TRUE(received_chain().empty());
  EXPECT_EQ(second.run([] { open_input(1, "DATA.TXT"); }).kind, RunOutcome::Kind::returned)
      << "file number 1 was closed with the first console";
  EXPECT_DOUBLE_EQ(second.elapsed_seconds(), 0.0);
}

TEST(ScriptedConsole, AKeyWithoutACharacterKeepsItsBytes) {
  ScriptedConsole console;
  // The key starts with a zero byte, so taking the literal as a plain C string would give an empty
  // key. The expected values name their length of 2 for the same reason.
  console.type_key("\0H");
  console.type_key(std::string("\0P", 2));
  EXPECT_EQ(read_key(), std::string("\0H", 2));
  EXPECT_EQ(read_key(), std::string("\0P", 2));
}

TEST(ScriptedConsole, TheVirtualClockStartsOnAWeekdayAtTen) {
  ScriptedConsole console;
  const LocalTime now = console.local_time();
  EXPECT_EQ(now.hours, 10);
  EXPECT_EQ(now.minutes, 0);
  EXPECT_EQ(now.seconds, 0);
  // The month comes first: read that way the day is a Tuesday, while day first would make it a
  // Saturday, against the test's name.
  EXPECT_EQ(today_date(), "03-10-2026");
}

TEST(ScriptedConsole, APauseBeginsWhenTheProgramFirstLooksForAKey) {
  ScriptedConsole console;
  console.pause(2.0);
  console.type("x");
  wait_seconds(10);  // the program is busy; the user has not started waiting yet
  // This poll starts the two seconds at 10, so "x" comes at 12. Had the pause run during the wait,
  // the key would already be here.
  EXPECT_EQ(poll_key(), "");
  EXPECT_EQ(read_key(), "x");
  EXPECT_DOUBLE_EQ(console.elapsed_seconds(), 12.0);
}

// A window made too small hides the screen from the program's next wait on: the time counts as
// hidden, and no key comes until the window is large again.
TEST(ScriptedConsole, AShrunkWindowHidesTheScreenForItsTimeAndHoldsTheKeys) {
  ScriptedConsole console;
  const HiddenMark started = mark_hidden_time();
  console.pause(3);
  console.shrink_window(5);
  console.pause(12);
  console.type("x");
  EXPECT_EQ(read_key(), "x");
  // The steps follow one another: 3 seconds of pause, 5 with the window too small and 12 more of
  // pause make 20.
  EXPECT_DOUBLE_EQ(console.elapsed_seconds(), 20.0);
  EXPECT_DOUBLE_EQ(seconds_hidden_since(started), 5.0);

  // One that begins during a timed wait is still hidden for part of it when asked.
  console.shrink_window(2);
  console.type("y");
  // Marked at 20 seconds, before the shrink takes effect; it begins with the wait below, so that
  // whole half second counts as hidden.
  const HiddenMark before_wait = mark_hidden_time();
  wait_seconds(0.5);
  EXPECT_DOUBLE_EQ(seconds_hidden_since(before_wait), 0.5);
  EXPECT_EQ(poll_key(), "");  // the window is still too small
  // "y" has no pause before it and is held by the window alone, which is large again 2 seconds
  // after the wait began, at 22.
  EXPECT_EQ(read_key(), "y");
  EXPECT_DOUBLE_EQ(console.elapsed_seconds(), 22.0);
  EXPECT_DOUBLE_EQ(seconds_hidden_since(before_wait), 2.0);
  // A mark counts each hidden stretch since it was taken: 5 + 2 for the first one, 2 for the later
  // one.
  EXPECT_DOUBLE_EQ(seconds_hidden_since(started), 7.0);
}

TEST(ScriptedConsole, NothingIsHiddenWithoutAShrink) {
  ScriptedConsole console;
  const HiddenMark started = mark_hidden_time();
  console.pause(4);
  console.type("x");
  EXPECT_EQ(read_key(), "x");
  wait_seconds(1);
  // Neither the pause for a key nor the timed wait may count as hidden, so the sum is exactly
  // zero.
  EXPECT_EQ(seconds_hidden_since(started), 0.0);
}

}  // namespace
}  // namespace console
