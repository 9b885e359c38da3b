// The 25-row screen on a terminal of 24 rows: which row is left out, and how the rest is shown.
#include "console/terminal/screen_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace console {
namespace {

// A 40-column screen whose rows hold their own number ("row 7"), but the blank ones given.
Screen screen_with_blank_rows(const std::vector<int>& blank_rows) {
  Screen screen;
  screen.set_width(40);
  for (int row = 1; row <= Screen::rows; ++row) {
    if (std::find(blank_rows.begin(), blank_rows.end(), row) != blank_rows.end())
      continue;
    screen.locate(row, 3);
    screen.print_text("row " + std::to_string(row));
  }
  return screen;
}

Screen with_position(Screen screen, int row, int col) {
  screen.set_position(row, col);
  return screen;
}

constexpr int short_terminal = fewest_rows_shown;

TEST(ScreenView, AWindowOfTwentyFiveRowsOrMoreShowsEveryRow) {
  RowChooser chooser;
  for (int rows : {25, 26, 60}) {
    const RowsShown shown = chooser.choose(screen_with_blank_rows({25}), rows);
    EXPECT_EQ(shown.hidden, 0) << rows;
    EXPECT_EQ(shown.count(), 25);
  }
}

TEST(ScreenView, ABlankRowIsLeftOutTheBottomOneFirstThenTheTopOne) {
  const struct {
    std::vector<int> blank;
    int hidden;
  } cases[] = {
      {{25}, 25}, {{1, 25}, 25}, {{1}, 1}, {{1, 12}, 1}, {{12}, 12}, {{3, 12, 20}, 20},
  };
  for (const auto& c : cases) {
    RowChooser chooser;
    const RowsShown shown =
        chooser.choose(with_position(screen_with_blank_rows(c.blank), 5, 10), short_terminal);
    EXPECT_EQ(shown.hidden, c.hidden) << "first blank row " << c.blank.front();
    EXPECT_FALSE(shown.marked);
  }
}

TEST(ScreenView, ARowOfSpacesInTwoColoursIsNotBlank) {
  Screen screen = with_position(screen_with_blank_rows({1, 25}), 5, 10);
  screen.set_cell(25, 10, Cell{' ', 7, 4, false});  // a red stretch of an otherwise black row
  RowChooser chooser;
  EXPECT_EQ(chooser.choose(screen, short_terminal).hidden, 1);
}

// Where a line is typed, or a prompt has just been written (its line ended or not).
TEST(ScreenView, TheRowOfThePrintPositionIsNeverLeftOut) {
  const struct {
    int row, col;
    std::vector<int> blank;
    int hidden;
  } cases[] = {
      {25, 5, {1, 25}, 1},      // typing on the bottom row
      {25, 1, {24, 25}, 0},     // a prompt on row 24, then its line ended: nothing blank to spare
      {1, 1, {1, 25}, 25},      // at the top
      {12, 1, {1, 11, 12}, 1},  // on a blank row between
  };
  for (const auto& c : cases) {
    RowChooser chooser;
    const RowsShown shown = chooser.choose(
        with_position(screen_with_blank_rows(c.blank), c.row, c.col), short_terminal);
    SCOPED_TRACE("position " + std::to_string(c.row) + "," + std::to_string(c.col));
    if (c.hidden != 0) {
      EXPECT_EQ(shown.hidden, c.hidden);
    }
    EXPECT_NE(shown.hidden, c.row);
    if (c.col == 1) {
      EXPECT_NE(shown.hidden, c.row - 1);
    }
  }
}

// A blank row left out stays out while it is blank, so that the picture does not jump.
TEST(ScreenView, TheRowLeftOutStaysOutWhileItIsBlank) {
  RowChooser chooser;
  EXPECT_EQ(
      chooser.choose(with_position(screen_with_blank_rows({1}), 5, 10), short_terminal).hidden, 1);
  EXPECT_EQ(
      chooser.choose(with_position(screen_with_blank_rows({1, 25}), 5, 10), short_terminal).hidden,
      1);
  EXPECT_EQ(
      chooser.choose(with_position(screen_with_blank_rows({25}), 5, 10), short_terminal).hidden,
      25);
}

// Without a blank row, the top or the bottom one goes: not the print position's, and of the two
// the one that changed longer ago.
TEST(ScreenView, WithoutABlankRowAnEdgeRowGoesAndIsMarked) {
  {
    RowChooser chooser;
    const RowsShown shown =
        chooser.choose(with_position(screen_with_blank_rows({}), 25, 9), short_terminal);
    EXPECT_EQ(shown.hidden, 1);
    EXPECT_TRUE(shown.marked);
  }
  {
    RowChooser chooser;
    const RowsShown shown =
        chooser.choose(with_position(screen_with_blank_rows({}), 1, 9), short_terminal);
    EXPECT_EQ(shown.hidden, 25);
    EXPECT_TRUE(shown.marked);
  }
  for (int changed : {1, 25}) {
    RowChooser chooser;
    Screen screen = with_position(screen_with_blank_rows({}), 13, 9);
    chooser.choose(screen, short_terminal);
    screen.locate(changed, 20);
    screen.print_text("new");
    screen.set_position(13, 9);
    EXPECT_EQ(chooser.choose(screen, short_terminal).hidden, changed == 1 ? 25 : 1)
        << "row " << changed << " changed last";
  }
}

std::string trimmed_row(const Screen& screen, int row) {
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenView, TheRowsBelowTheOneLeftOutMoveUpAndThePositionWithThem) {
  Screen screen = with_position(screen_with_blank_rows({12}), 20, 9);
  screen.set_border(3);
  screen.set_cursor_visible(true);
  const Screen view = viewed_screen(screen, RowsShown{12, false});
  EXPECT_EQ(trimmed_row(view, 11), "  row 11");
  EXPECT_EQ(trimmed_row(view, 12), "  row 13");
  EXPECT_EQ(trimmed_row(view, 24), "  row 25");
  EXPECT_EQ(view.row(), 19);
  EXPECT_EQ(view.col(), 9);
  EXPECT_TRUE(view.cursor_visible());
  EXPECT_EQ(view.border(), 3);
  EXPECT_EQ(view.width(), 40);
  EXPECT_EQ(viewed_screen(screen, RowsShown{}), screen);
}

TEST(ScreenView, TheMarkStandsAtTheEndOfTheRowNextToTheOneLeftOut) {
  const Screen screen = with_position(screen_with_blank_rows({}), 13, 9);
  const Screen top_gone = viewed_screen(screen, RowsShown{1, true});
  EXPECT_EQ(top_gone.cell(1, 40).ch, mark_row_above);
  EXPECT_EQ(trimmed_row(top_gone, 1).substr(0, 7), "  row 2");
  const Screen bottom_gone = viewed_screen(screen, RowsShown{25, true});
  EXPECT_EQ(bottom_gone.cell(24, 40).ch, mark_row_below);
  EXPECT_EQ(viewed_screen(screen, RowsShown{25, false}).cell(24, 40).ch, ' ');
}

}  // namespace
}  // namespace console
