// The screen model's text-mode rules: wrapping with a pending column, exact fill, scrolling,
// tab moves and colours.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// For a blank row find_last_not_of gives npos, and npos + 1 wraps round to 0, so the erase empties
// the text. Leading and inner spaces stay, so a wrong column still shows.
std::string trimmed_row(const Screen& screen, int row) {
  std::string text = screen.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Screen, TextPastTheLastColumnWrapsToTheNextRow) {
  Screen screen;
  // 83 characters: the dashes take columns 1 to 78, "ab" takes 79 and 80, and "cde" starts row 2,
  // which leaves the position at column 4.
  screen.print_text(std::string(78, '-') + "abcde");
  EXPECT_EQ(screen.row_text(1).substr(78), "ab");
  EXPECT_EQ(trimmed_row(screen, 2), "cde");
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.col(), 4);
}

TEST(Screen, TextThatExactlyFillsItsRowLeavesThePositionPending) {
  for (int width : {40, 80}) {
    Screen screen;
    screen.set_width(width);
    screen.print_text(std::string(static_cast<std::size_t>(width), 'x'));
    EXPECT_EQ(screen.row(), 1) << width;
    // Pending means one column past the edge, 41 or 81, with the row unchanged; the move to the
    // next row waits for the next character.
    EXPECT_EQ(screen.col(), width + 1) << width;
    EXPECT_EQ(trimmed_row(screen, 2), "") << "no character has been put on the next row yet";
  }
}

TEST(Screen, EndingAnExactlyFilledRowAddsNoEmptyRow) {
  Screen screen;
  screen.set_width(40);
  screen.print_text(std::string(40, 'x'));
  // From pending column 41 the end of the line goes to row 2. Wrapping first and then ending the
  // line would put "next" on row 3.
  screen.end_line();
  screen.print_text("next");
  EXPECT_EQ(trimmed_row(screen, 2), "next");
  EXPECT_EQ(screen.row(), 2);
}

TEST(Screen, APendingPositionWrapsOnlyWhenACharacterFollows) {
  Screen screen;
  screen.print_text(std::string(80, 'x'));
  // The wrap comes before the character is written, so "y" lands on row 2, column 1, and the
  // position moves on to column 2.
  screen.print_text("y");
  EXPECT_EQ(trimmed_row(screen, 2), "y");
  EXPECT_EQ(screen.col(), 2);
}

TEST(Screen, EndingALineOnTheBottomRowScrollsEverythingUpOne) {
  Screen screen;
  screen.print_text("top");
  screen.locate(2, 1);
  screen.print_text("second");
  screen.locate(25, 1);
  screen.print_text("bottom");
  // Ending the line on row 25 cannot move down, so the rows move up instead: 2 to 1 and 25 to 24,
  // and "top" is lost.
  screen.end_line();
  EXPECT_EQ(trimmed_row(screen, 1), "second");
  EXPECT_EQ(trimmed_row(screen, 24), "bottom");
  EXPECT_EQ(trimmed_row(screen, 25), "");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 1);
}

TEST(Screen, FillingTheBottomRowExactlyScrollsOnceOnEndLine) {
  Screen screen;
  screen.locate(24, 1);
  screen.print_text("above");
  screen.locate(25, 1);
  // Eighty characters from column 1 leave the position at column 81 of row 25. The scroll belongs
  // to the end of the line, which must move the rows by one and not by two.
  screen.print_text(std::string(80, 'z'));
  EXPECT_EQ(trimmed_row(screen, 24), "above") << "a pending position does not scroll by itself";
  screen.end_line();
  EXPECT_EQ(trimmed_row(screen, 23), "above");
  EXPECT_EQ(screen.row_text(24), std::string(80, 'z'));
  EXPECT_EQ(trimmed_row(screen, 25), "");
}

TEST(Screen, WrappingOnTheBottomRowScrolls) {
  Screen screen;
  screen.locate(25, 79);
  // "ab" fills columns 79 and 80. The "c" then needs a new row below row 25, so the row moves up
  // to 24 before "c" is written.
  screen.print_text("abc");
  EXPECT_EQ(screen.row_text(24).substr(78), "ab");
  EXPECT_EQ(trimmed_row(screen, 25), "c");
}

TEST(Screen, TheRowScrolledInTakesTheCurrentBackground) {
  Screen screen;
  // Setting the background does not recolour cells already on the screen. That is why the old row
  // 25, once moved up to row 24, is still expected in colour 0.
  screen.set_background(4);
  screen.locate(25, 1);
  screen.end_line();
  for (int col = 1; col <= 80; ++col) ASSERT_EQ(screen.cell(25, col).bg, 4) << col;
  EXPECT_EQ(screen.cell(24, 1).bg, 0) << "rows moved up keep their own colours";
}

// The position before the move, the column asked for, and where the position must end. A start_col
// of 81 stands for the pending position on an 80-column row.
struct TabCase {
  int start_col;
  int target;
  int row_after;
  int col_after;
};

TEST(Screen, TabToMovesRightWithSpacesOrToTheNextRowWhenPastIt) {
  const TabCase cases[] = {
      {1, 6, 1, 6},     // plain move
      {6, 6, 1, 6},     // already there: nothing
      {10, 6, 2, 6},    // past it: next row first
      {81, 6, 2, 6},    // pending after an exactly filled row
      {1, 200, 1, 80},  // beyond the last column: the last column
  };
  for (const TabCase& c : cases) {
    Screen screen;
    screen.locate(1, 1);
    // The start column is reached by printing start_col - 1 characters, because locate stops at
    // the last column and could not give 81.
    screen.print_text(std::string(static_cast<std::size_t>(c.start_col - 1), '#'));
    screen.tab_to(c.target);
    EXPECT_EQ(screen.row(), c.row_after) << c.start_col << " -> " << c.target;
    EXPECT_EQ(screen.col(), c.col_after) << c.start_col << " -> " << c.target;
  }
}

TEST(Screen, TabToWritesSpacesInTheCurrentColours) {
  Screen screen;
  screen.print_text("ab");
  screen.set_background(3);
  // The move starts at column 3, after "ab", and writes columns 3, 4 and 5, so the background of
  // column 6 stays 0.
  screen.tab_to(6);
  EXPECT_EQ(screen.row_text(1).substr(0, 6), "ab    ");
  EXPECT_EQ(screen.cell(1, 3).bg, 3);
  EXPECT_EQ(screen.cell(1, 5).bg, 3);
  EXPECT_EQ(screen.cell(1, 6).bg, 0) << "the target column itself is not written";
}

// The foreground as the program sets it, and how it is split in the cell: a value of 16 or more
// blinks and has 16 taken off, so 20 becomes colour 4, blinking.
struct ColourCase {
  int foreground;
  int cell_fg;
  bool blink;
};

TEST(Screen, ForegroundsSixteenToThirtyOneAreTheBlinkingForms) {
  const ColourCase cases[] = {{0, 0, false}, {7, 7, false}, {15, 15, false},
                              {16, 0, true}, {20, 4, true}, {31, 15, true}};
  for (const ColourCase& c : cases) {
    Screen screen;
    screen.set_foreground(c.foreground);
    screen.set_background(1);
    screen.print_text("X");
    EXPECT_EQ(screen.cell(1, 1).fg, c.cell_fg) << c.foreground;
    EXPECT_EQ(screen.cell(1, 1).blink, c.blink) << c.foreground;
    EXPECT_EQ(screen.cell(1, 1).bg, 1) << c.foreground;
    // The screen returns the value as it was set, so 20 reads back as 20 although the cell holds 4
    // and a blink flag.
    EXPECT_EQ(screen.foreground(), c.foreground);
  }
}

TEST(Screen, ClearFillsWithTheBackgroundAndGoesHome) {
  Screen screen;
  screen.print_text("some text");
  screen.locate(12, 30);
  screen.set_foreground(14);
  // Set before the clear, since the clear fills with the background current at that moment;
  // columns 1 and 80 are checked to show that the fill reaches both edges.
  screen.set_background(2);
  screen.clear();
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  for (int row = 1; row <= Screen::rows; ++row) {
    EXPECT_EQ(trimmed_row(screen, row), "") << row;
    EXPECT_EQ(screen.cell(row, 1).bg, 2) << row;
    EXPECT_EQ(screen.cell(row, 80).bg, 2) << row;
  }
}

TEST(Screen, ChangingTheWidthClears) {
  Screen screen;
  screen.print_text("hello");
  screen.set_width(40);
  EXPECT_EQ(screen.width(), 40);
  EXPECT_EQ(screen.row_text(1), std::string(40, ' '));
  screen.set_width(80);
  // The row text follows the width and is padded with spaces, so its length goes from 40 back to
  // 80.
  EXPECT_EQ(screen.width(), 80);
  EXPECT_EQ(screen.row_text(1).size(), 80u);
}

TEST(Screen, LocateKeepsThePositionOnTheScreen) {
  Screen screen;
  screen.set_width(40);
  // Both values are out of range here and are held to the nearest edge: row 30 becomes 25, and
  // column 50 becomes 40, the current width and not 80.
  screen.locate(30, 50);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.col(), 40);
  screen.locate(0, -3);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.col(), 1);
  screen.locate(5, 10);
  // Changes the column alone; the row stays at 5 from the call before.
  screen.locate_col(3);
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.col(), 3);
}

}  // namespace
}  // namespace console
