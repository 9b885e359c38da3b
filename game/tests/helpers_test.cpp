// The shared helpers of the game: money texts, wrapped messages and the two key prompts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "game/state.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;

// At most one comma is put in, so seven digits give "1234,567" and not "1,234,567". Texts of three
// characters or fewer, the empty one included, come back unchanged.
TEST(GroupThousands, InsertsOneCommaBeforeTheLastThreeCharacters) {
  const struct {
    const char* digits;
    const char* grouped;
  } cases[] = {
      {"", ""},
      {"7", "7"},
      {"999", "999"},
      {"1000", "1,000"},
      {"12345", "12,345"},
      {"250000", "250,000"},
      {"1234567", "1234,567"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::group_thousands(c.digits), c.grouped) << c.digits;
  }
}

// The amounts are floats, yet the largest, 9999999, is below 2^24 = 16777216, so each whole number
// here is held exactly and its digits can be compared as text.
TEST(MoneyDigits, DropsTheSignPositionAndGroups) {
  const struct {
    float amount;
    const char* digits;
  } cases[] = {
      {0, "0"},          {250, "250"},    {999, "999"},          {5000, "5,000"},
      {30000, "30,000"}, {4290, "4,290"}, {1234567, "1234,567"}, {9999999, "9999,999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(game::money_digits(c.amount), c.digits) << c.amount;
  }
}

// The printed rows from row 1 on, trailing spaces kept only up to the text.
std::string row_start(const ScriptedConsole& con, int row, int length) {
  return con.text_at(row, 1, length);
}

TEST(PrintWrapped, KeepsAMessageOf38CharactersOnOneLine) {
  ScriptedConsole con;
  const std::string message(38, 'x');
  con.run([&] {
    console::set_width(40);
    console::locate(3, 1);
    game::print_wrapped(message);
  });
  // The row is read at its full width: 38 characters of message and two blanks. The cursor on row
  // 4 shows that the line was ended after the message.
  EXPECT_EQ(row_start(con, 3, 40), message + "  ");
  EXPECT_EQ(con.row_text(4), std::string(40, ' '));
  EXPECT_EQ(console::cursor_row(), 4);
}

TEST(PrintWrapped, SplitsAt39CharactersAfterTheLastSpaceAndKeepsIt) {
  ScriptedConsole con;
  // 39 characters: the last space at or before character 39 is character 30.
  const std::string message = std::string(29, 'a') + " " + std::string(9, 'b');
  ASSERT_EQ(message.size(), 39u);
  con.run([&] {
    console::set_width(40);
    game::print_wrapped(message);
  });
  // The break comes after character 30, the space, so row 1 holds 29 letters, that space and one
  // blank cell. The nine letters left go to row 2, and the cursor ends on row 3. One character
  // fewer, as in the test above, would not have been split.
  EXPECT_EQ(con.text_at(1, 1, 31), std::string(29, 'a') + "  ");
  EXPECT_EQ(con.text_at(2, 1, 10), std::string(9, 'b') + " ");
  EXPECT_EQ(console::cursor_row(), 3);
}

TEST(PrintWrapped, ALongMessageRunsOverSeveralRowsFromThePrintPosition) {
  ScriptedConsole con;
  const std::string message =
      "Bartholomew Quenstock has been arrested for possession of cocaine. The bad publicity "
      "could hurt the movie.";
  con.run([&] {
    console::set_width(40);
    console::locate(8, 1);
    game::print_wrapped(message);
  });
  // The space after "arrested" is character 40, one too far: the row breaks before it.
  EXPECT_EQ(con.row_text(8), "Bartholomew Quenstock has been          ");
  // "cocaine." ends at character 35 of this piece and "The" would fill 37 to 39, but the space
  // after it would be character 40, so the break falls before "The".
  EXPECT_EQ(con.row_text(9), "arrested for possession of cocaine.     ");
  // "The bad publicity could hurt the movie." is 39 characters: it is split too.
  EXPECT_EQ(con.row_text(10), "The bad publicity could hurt the        ");
  EXPECT_EQ(con.row_text(11), "movie.                                  ");
  EXPECT_EQ(console::cursor_row(), 12);
}

TEST(PrintWrapped, BreaksAPieceWithoutASpaceAfterItsThirtyNinthCharacter) {
  ScriptedConsole con;
  const std::string message(50, 'z');
  con.run([&] {
    console::set_width(40);
    game::print_wrapped(message);
  });
  // With no space to break at, the piece is cut by length: 39 of the 50 letters go on row 1,
  // leaving column 40 blank, and the other 11 on row 2.
  EXPECT_EQ(con.row_text(1), std::string(39, 'z') + " ");
  EXPECT_EQ(con.text_at(2, 1, 12), std::string(11, 'z') + " ");
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  // Reading with >> skips runs of blanks, so row padding and the double space in "Dusty  Tamble"
  // do not count; only the words and their order are compared.
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// Started past column 1, a message still breaks only at word ends and never reaches the last
// column: each row holds what is left of it.
TEST(PrintWrapped, FromALaterColumnWrapsWithinTheColumnsLeft) {
  const std::string message =
      "\"QUEST FOR HONOR\" starring Fenwick Drummage, Bartholomew Quenstock and Dusty  Tamble "
      "has been pulled from theaters after 12 weeks.";
  // Column 1 is the plain case. From column 30 the first row has just columns 30 to 39, ten
  // characters, before the last column that must stay blank.
  for (const int start_col : {1, 4, 12, 30}) {
    ScriptedConsole con;
    con.run([&] {
      console::set_width(40);
      console::locate(10, start_col);
      game::print_wrapped(message);
    });
    // The cells left of the starting column must stay untouched; for column 1 this compares two
    // empty texts.
    EXPECT_EQ(con.text_at(10, 1, start_col - 1),
              std::string(static_cast<std::size_t>(start_col - 1), ' '));
    std::string shown;
    // The cursor stands on the row after the message, so it marks where the rows to collect end. A
    // word cut in two by a row end would be read back as two words and fail the comparison below.
    for (int row = 10; row < console::cursor_row(); ++row) {
      EXPECT_EQ(con.cell(row, 40).ch, ' ') << "row " << row << " from column " << start_col;
      shown += con.row_text(row) + " ";
    }
    EXPECT_EQ(words_of(shown), words_of(message)) << "from column " << start_col << "\n"
                                                  << con.dump();
  }
}

TEST(PressKeyToContinue, WritesRow24InTheCurrentColoursAndTakesOneKey) {
  ScriptedConsole con;
  con.type("qr");
  const RunOutcome outcome = con.run([] {
    console::set_width(40);
    console::set_colour(13, 0);
    game::press_key_to_continue();
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
  EXPECT_EQ(con.text_at(24, 1, 25), " HIT ANY KEY TO CONTINUE ");
  // The text begins with a space, so column 2 is its first visible letter.
  EXPECT_EQ(con.cell(24, 2).fg, 13);
  // Only one key was taken: the second is still there for the next prompt.
  con.run([] { EXPECT_EQ(console::read_key(), "r"); });
}

TEST(PagePause, WritesInBlackOnTheBackgroundAndWaitsForAnyKey) {
  ScriptedConsole con;
  // The length is given because a string built from the bare literal would end at its leading NUL.
  // The two characters are typed as a single key.
  con.type_key(std::string("\0H", 2));
  const RunOutcome outcome = con.run([] {
    console::set_width(40);
    // The screen is cleared after the colours are set, so background 5 is already there. The
    // prompt must keep it but replace foreground 14 with 0.
    console::set_colour(14, 5);
    console::clear_screen();
    game::page_pause();
  });
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
  EXPECT_EQ(con.text_at(24, 7, 25), "PRESS ANY KEY TO CONTINUE");
  EXPECT_EQ(con.cell(24, 7).fg, 0);
  EXPECT_EQ(con.cell(24, 7).bg, 5);
  EXPECT_EQ(con.text_at(24, 1, 6), "      ");
}

TEST(PagePause, WithoutAKeyTheProgramWaits) {
  ScriptedConsole con;
  const RunOutcome outcome = con.run([] { game::page_pause(); });
  // No key was queued, so this outcome shows that the pause does not return by itself.
  EXPECT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
}

}  // namespace
