// The 25-row screen on a terminal of 20 to 24 rows: which rows are left out, and how the rest is
// shown.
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

constexpr int short_terminal = Screen::rows - 1;

std::vector<int> hidden_rows(const RowsShown& shown) {
  std::vector<int> rows;
  for (int row = 1; row <= Screen::rows; ++row) {
    if (shown.hidden[static_cast<std::size_t>(row)])
      rows.push_back(row);
  }
  return rows;
}

RowsShown leaving_out(const std::vector<int>& rows, bool above = false, bool below = false) {
  RowsShown shown;
  for (int row : rows) shown.hidden[static_cast<std::size_t>(row)] = true;
  shown.marked_above = above;
  shown.marked_below = below;
  return shown;
}

TEST(ScreenView, AWindowOfTwentyFiveRowsOrMoreShowsEveryRow) {
  RowChooser chooser;
  for (int rows : {25, 26, 60}) {
    const RowsShown shown = chooser.choose(screen_with_blank_rows({25}), rows);
    EXPECT_EQ(hidden_rows(shown), std::vector<int>{}) << rows;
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
    EXPECT_EQ(hidden_rows(shown), std::vector<int>{c.hidden})
        << "first blank row " << c.blank.front();
    EXPECT_FALSE(shown.marked());
  }
}

TEST(ScreenView, ARowOfSpacesInTwoColoursIsNotBlank) {
  Screen screen = with_position(screen_with_blank_rows({1, 25}), 5, 10);
  screen.set_cell(25, 10, Cell{' ', 7, 4, false});  // a red stretch of an otherwise black row
  RowChooser chooser;
  EXPECT_EQ(hidden_rows(chooser.choose(screen, short_terminal)), std::vector<int>{1});
}

// Where a line is typed, or a prompt has just been written (its line ended or not), in every
// height the view serves.
TEST(ScreenView, TheRowOfThePrintPositionIsNeverLeftOut) {
  const struct {
    int row, col;
    std::vector<int> blank;
  } cases[] = {
      {25, 5, {1, 25}},      // typing on the bottom row
      {25, 1, {24, 25}},     // a prompt on row 24, then its line ended
      {1, 1, {1, 25}},       // at the top
      {12, 1, {1, 11, 12}},  // on a blank row between
      {13, 9, {}},           // in the middle of a full screen
      {2, 1, {}},            // near the top of a full screen
  };
  for (int rows = fewest_rows_shown; rows < Screen::rows; ++rows) {
    for (const auto& c : cases) {
      RowChooser chooser;
      const RowsShown shown =
          chooser.choose(with_position(screen_with_blank_rows(c.blank), c.row, c.col), rows);
      SCOPED_TRACE("position " + std::to_string(c.row) + "," + std::to_string(c.col) + " in " +
                   std::to_string(rows) + " rows");
      EXPECT_EQ(shown.count(), rows);
      EXPECT_FALSE(shown.hidden[static_cast<std::size_t>(c.row)]);
      if (c.col == 1) {
        EXPECT_FALSE(shown.hidden[static_cast<std::size_t>(c.row - 1)]);
      }
    }
  }
  RowChooser chooser;
  EXPECT_EQ(hidden_rows(chooser.choose(with_position(screen_with_blank_rows({1, 25}), 25, 5),
                                       short_terminal)),
            std::vector<int>{1});
}

// A prompt's line just ended with the cursor hidden: the blank row the position went to shows
// nothing and may go, where a visible cursor keeps it.
TEST(ScreenView, ABlankRowWithOnlyAHiddenCursorOnItMayGo) {
  for (const bool cursor : {false, true}) {
    Screen screen = with_position(screen_with_blank_rows({25}), 25, 1);
    screen.set_cursor_visible(cursor);
    RowChooser chooser;
    const RowsShown shown = chooser.choose(screen, short_terminal);
    EXPECT_EQ(shown.marked(), cursor);
    EXPECT_EQ(shown.hidden[25], !cursor);
    EXPECT_EQ(viewed_screen(screen, shown).row(), 24);
  }
}

// Short of blank rows, rows without words go next (a rule, the sides of a box), and no mark is
// needed for them: nothing on them is to be read.
TEST(ScreenView, RowsWithoutWordsGoBeforeAnyRowOfText) {
  Screen screen = with_position(screen_with_blank_rows({1, 8, 15, 25}), 24, 30);
  for (int row : {1, 8, 15}) {
    screen.locate(row, 1);
    screen.print_text(row == 15 ? "!       !" : std::string(40, '_'));
  }
  screen.set_position(24, 30);
  RowChooser chooser;
  const RowsShown shown = chooser.choose(screen, 21);
  EXPECT_EQ(hidden_rows(shown), (std::vector<int>{1, 8, 15, 25}));
  EXPECT_FALSE(shown.marked());
  Screen with_words = screen;
  with_words.locate(8, 20);
  with_words.print_text("7");
  with_words.set_position(24, 30);
  RowChooser other;
  EXPECT_TRUE(other.choose(with_words, 21).marked());
}

// Blank rows left out stay out while they are blank, so that the picture does not jump.
TEST(ScreenView, TheRowLeftOutStaysOutWhileItIsBlank) {
  RowChooser chooser;
  const auto hidden = [&](const std::vector<int>& blank, int rows = short_terminal) {
    return hidden_rows(chooser.choose(with_position(screen_with_blank_rows(blank), 5, 10), rows));
  };
  EXPECT_EQ(hidden({1}), std::vector<int>{1});
  EXPECT_EQ(hidden({1, 25}), std::vector<int>{1});
  EXPECT_EQ(hidden({25}), std::vector<int>{25});
  EXPECT_EQ(hidden({3, 12, 25}, 22), (std::vector<int>{3, 12, 25}));
  EXPECT_EQ(hidden({1, 3, 12, 25}, 22), (std::vector<int>{3, 12, 25}));
}

// With too few blank rows, they go all the same, and the top or the bottom row: not the print
// position's, and of the two the one that changed longer ago. A mark says where.
TEST(ScreenView, WithoutABlankRowAnEdgeRowGoesAndIsMarked) {
  {
    RowChooser chooser;
    const RowsShown shown =
        chooser.choose(with_position(screen_with_blank_rows({}), 25, 9), short_terminal);
    EXPECT_EQ(hidden_rows(shown), std::vector<int>{1});
    EXPECT_TRUE(shown.marked_above);
    EXPECT_FALSE(shown.marked_below);
  }
  {
    RowChooser chooser;
    const RowsShown shown =
        chooser.choose(with_position(screen_with_blank_rows({}), 1, 9), short_terminal);
    EXPECT_EQ(hidden_rows(shown), std::vector<int>{25});
    EXPECT_FALSE(shown.marked_above);
    EXPECT_TRUE(shown.marked_below);
  }
  for (int changed : {1, 25}) {
    RowChooser chooser;
    Screen screen = with_position(screen_with_blank_rows({}), 13, 9);
    chooser.choose(screen, short_terminal);
    screen.locate(changed, 20);
    screen.print_text("new");
    screen.set_position(13, 9);
    EXPECT_EQ(hidden_rows(chooser.choose(screen, short_terminal)),
              std::vector<int>{changed == 1 ? 25 : 1})
        << "row " << changed << " changed last";
  }
}

// In 20 rows a screen with two blank rows loses them and three more: a run of the rest that
// holds the print position with it as near its middle as may be, marked at the ends where the
// picture goes on.
TEST(ScreenView, ShortOfBlankRowsTheViewIsARunThatFollowsThePrintPosition) {
  const struct {
    int row;
    std::vector<int> hidden;
    bool above, below;
  } cases[] = {
      {3, {2, 22, 23, 24, 25}, false, true},
      {13, {1, 2, 23, 24, 25}, true, true},
      {24, {1, 2, 3, 4, 25}, true, false},
  };
  for (const auto& c : cases) {
    RowChooser chooser;
    const RowsShown shown = chooser.choose(
        with_position(screen_with_blank_rows({2, 25}), c.row, 30), fewest_rows_shown);
    SCOPED_TRACE("print position on row " + std::to_string(c.row));
    EXPECT_EQ(hidden_rows(shown), c.hidden);
    EXPECT_EQ(shown.marked_above, c.above);
    EXPECT_EQ(shown.marked_below, c.below);
  }
}

// The run shown stays where it was while the print position stays inside it.
TEST(ScreenView, TheRunShownHoldsStillWhileThePrintPositionIsInIt) {
  RowChooser chooser;
  Screen screen = with_position(screen_with_blank_rows({}), 24, 30);
  EXPECT_EQ(hidden_rows(chooser.choose(screen, fewest_rows_shown)),
            (std::vector<int>{1, 2, 3, 4, 5}));
  screen.set_position(8, 30);
  EXPECT_EQ(hidden_rows(chooser.choose(screen, fewest_rows_shown)),
            (std::vector<int>{1, 2, 3, 4, 5}));
  screen.set_position(3, 30);
  EXPECT_EQ(hidden_rows(chooser.choose(screen, fewest_rows_shown)),
            (std::vector<int>{21, 22, 23, 24, 25}));
}

// A question written under a full page: the rows just written, which the prompt asks about,
// stay in sight with the prompt, and the rows that went out are those written before.
TEST(ScreenView, WhatAPromptWasJustWrittenWithStaysInSight) {
  RowChooser chooser;
  Screen screen = with_position(screen_with_blank_rows({}), 25, 1);
  chooser.choose(screen, fewest_rows_shown);
  for (int row = 3; row <= 8; ++row) {
    screen.locate(row, 20);
    screen.print_text(row == 3 ? "Which one of these four" : "choice");
  }
  screen.set_position(9, 1);  // the prompt on row 8, its line ended
  const RowsShown shown = chooser.choose(screen, fewest_rows_shown);
  for (int row = 3; row <= 9; ++row)
    EXPECT_FALSE(shown.hidden[static_cast<std::size_t>(row)]) << row;
  EXPECT_EQ(shown.count(), fewest_rows_shown);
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
  const Screen view = viewed_screen(screen, leaving_out({12}));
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
  const Screen top_gone = viewed_screen(screen, leaving_out({1}, true));
  EXPECT_EQ(top_gone.cell(1, 40).ch, mark_row_above);
  EXPECT_EQ(trimmed_row(top_gone, 1).substr(0, 7), "  row 2");
  const Screen bottom_gone = viewed_screen(screen, leaving_out({25}, false, true));
  EXPECT_EQ(bottom_gone.cell(24, 40).ch, mark_row_below);
  EXPECT_EQ(viewed_screen(screen, leaving_out({25})).cell(24, 40).ch, ' ');
  // Rows gone at both ends, a blank one between: each end marked, the rest moved up.
  const Screen both = viewed_screen(screen, leaving_out({1, 2, 12, 24, 25}, true, true));
  EXPECT_EQ(both.cell(1, 40).ch, mark_row_above);
  EXPECT_EQ(trimmed_row(both, 1).substr(0, 7), "  row 3");
  EXPECT_EQ(trimmed_row(both, 10).substr(0, 8), "  row 13");
  EXPECT_EQ(both.cell(20, 40).ch, mark_row_below);
  EXPECT_EQ(trimmed_row(both, 20).substr(0, 8), "  row 23");
  EXPECT_EQ(both.row(), 10);
}

}  // namespace
}  // namespace console
