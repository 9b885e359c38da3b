// The title screen, its instructions prompt, and the fourteen instruction pages.
#include <gtest/gtest.h>

#include <vector>

#include "console/scripted/scripted_console.h"
#include "game/colours.h"
#include "game/phases.h"
#include "game/title_screen.h"

namespace {

using console::RunOutcome;
using console::ScriptedConsole;

// Only trailing spaces go, so a comparison still fails if the text starts in a later column. On an
// all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
// erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The single "n" answers the prompt, so title_screen returns and the checks read the screen it
// left behind.
TEST(TitleScreen, ShowsTheTitleAndCreditsInBlueOnGreyAt40Columns) {
  ScriptedConsole con;
  con.type("n");
  ASSERT_EQ(con.run([] { game::title_screen(); }).kind, RunOutcome::Kind::returned);
  EXPECT_EQ(console::screen_width(), 40);
  EXPECT_EQ(con.text_at(5, 10, 22), "M O V I E    Z A R N O");
  EXPECT_EQ(con.text_at(23, 2, 30), "Do you need instructions(Y/N)?");
  EXPECT_NE(trimmed(con.text_at(8, 14, 27)).find("2026"), std::string::npos);
  EXPECT_EQ(con.text_at(8, 1, 13), std::string(13, ' '));
  // Eight blanks followed by a filled column 9 pin where the line starts without repeating its
  // wording; rows 16 and 18 are pinned in the same way.
  EXPECT_EQ(con.text_at(9, 1, 8), std::string(8, ' '));
  EXPECT_NE(con.cell(9, 9).ch, ' ');
  EXPECT_EQ(con.text_at(16, 1, 4), "    ");
  EXPECT_NE(con.cell(16, 5).ch, ' ');
  EXPECT_EQ(con.row_text(17), std::string(40, ' '));
  EXPECT_NE(con.cell(18, 1).ch, ' ');
  // All 1000 cells are checked, blanks included. ASSERT stops at the first wrong cell, where
  // EXPECT could report every one.
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 40; ++col) {
      ASSERT_EQ(con.cell(row, col).bg, 7) << row << "," << col;
      ASSERT_EQ(con.cell(row, col).fg, 1) << row << "," << col;
    }
  }
}

TEST(TitleScreen, OnlyYAndNAnswerThePromptAndOtherKeysLeaveNoTrace) {
  const struct {
    std::vector<std::string> keys;
    bool instructions;
  } cases[] = {
      {{"N"}, false},
      {{"n"}, false},
      {{"\r", "\x1b", "1", " ", "x", std::string("\0H", 2), "n"}, false},
      {{"Y"}, true},
      {{"y"}, true},
      {{"q", "\r", "Y"}, true},
  };
  for (const auto& c : cases) {
    ScriptedConsole con;
    // Each entry goes in as one key, even the two-byte one of NUL and H. That entry is built with
    // an explicit length, because its NUL would otherwise end the string.
    for (const std::string& key : c.keys) {
      con.type_key(key);
    }
    const RunOutcome outcome = con.run([] { game::title_screen(); });
    // After a Y no key is left in the script, so the run ends at the first page's own wait and
    // that page is still on the screen to be checked.
    if (c.instructions) {
      // The first page waits for its key.
      EXPECT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted);
      EXPECT_EQ(con.cell(24, 7).ch, 'P');
      // Background 1 belongs to the first page; the title screen has 7.
      EXPECT_EQ(con.cell(1, 1).bg, 1);
    } else {
      EXPECT_EQ(outcome.kind, RunOutcome::Kind::returned);
      // The prompt fills columns 2 to 31. Blanks in columns 32 to 40 show that neither the refused
      // keys nor the answer were echoed.
      EXPECT_EQ(con.text_at(23, 1, 40), " Do you need instructions(Y/N)?         ");
    }
  }
}

// None of these keys is an answer, Enter included, so running out of keys rather than returning
// shows that the prompt has no default.
TEST(TitleScreen, WithoutAnAnswerTheProgramWaits) {
  ScriptedConsole con;
  con.type("abc\r");
  EXPECT_EQ(con.run([] { game::title_screen(); }).kind, RunOutcome::Kind::keys_exhausted);
}

// What the rows of each page hold: a block of text rows, a heading with its underline, or
// (everywhere else) nothing.
struct Block {
  // Rows count from 1, so {17, 5} covers rows 17 to 21.
  int first_row;
  int rows;
};
struct PageLayout {
  // Colour of the text rows, checked in column 1; the pause prompt has foreground 0 whatever
  // stands here.
  int fg;
  int bg;
  const char* heading;  // nullptr: none
  std::vector<Block> text;
};

// In page order: the entry at index page - 1 describes that page, so a page added or moved in the
// game's table needs the same change here. Heading rows 1 and 2 are not listed as blocks, nor are
// rows 5, 8 and 9 of page 14, which the test marks itself.
const std::vector<PageLayout> page_layouts = {
    {7, 1, nullptr, {{17, 5}}},
    {9, 2, nullptr, {{13, 4}}},
    {0, 3, nullptr, {{9, 7}}},
    {7, 4, nullptr, {{5, 2}, {8, 1}}},
    {14, 5, "SCRIPT", {{5, 5}}},
    {0, 6, "CASTING", {{5, 8}, {14, 8}}},
    {4, 7, nullptr, {{5, 4}, {10, 5}}},
    {14, 1, "PRODUCTION COST", {{5, 4}, {10, 6}, {17, 4}}},
    {0, 2, "REVIEWS", {{5, 3}, {9, 5}}},
    {0, 3, "BOX OFFICE", {{5, 3}, {9, 4}, {14, 5}}},
    {11, 4, "OSCARS", {{5, 3}, {9, 5}}},
    {3, 5, "HIGH SCORES", {{4, 4}, {9, 5}, {15, 5}}},
    {0, 7, "HIGH SCORE UTILITY", {{4, 5}}},
    {1, 7, nullptr, {{18, 2}}},
};

// The screen of page p: the pages before it each took one key.
void show_page(ScriptedConsole& con, std::size_t page) {
  // Page 6, for example, gets five keys and page 1 none. The script then runs dry at the wanted
  // page's wait, which leaves that page on display. Pages count from 1; a 0 would wrap round in
  // the subtraction.
  con.type(std::string(page - 1, 'k'));
  const RunOutcome outcome = con.run([] {
    // The title screen, which sets this width in a full run, is skipped here.
    console::set_width(40);
    game::show_instructions();
  });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::keys_exhausted) << "page " << page;
}

TEST(InstructionPages, EveryPageHasItsRowsColoursAndPausePrompt) {
  ASSERT_EQ(game::instruction_page_table().size(), 14u);
  ASSERT_EQ(game::colours().instruction_pages.size(), game::instruction_page_table().size())
      << "each page has its colours";
  for (std::size_t page = 1; page <= 14; ++page) {
    const PageLayout& layout = page_layouts[page - 1];
    ScriptedConsole con;
    show_page(con, page);
    // 26 entries let rows 1 to 25 serve as indexes directly; entry 0 is unused.
    std::vector<char> kind(26, ' ');  // ' ' empty, 't' text, 'h' heading, 'u' underline
    for (const Block& block : layout.text) {
      for (int row = block.first_row; row < block.first_row + block.rows; ++row) {
        kind[static_cast<std::size_t>(row)] = 't';
      }
    }
    if (layout.heading != nullptr) {
      kind[1] = 'h';
      kind[2] = 'u';
      EXPECT_EQ(trimmed(con.row_text(1)), layout.heading) << "page " << page;
      // The underline must be exactly as long as the heading: six dashes for "SCRIPT".
      EXPECT_EQ(trimmed(con.row_text(2)), std::string(std::string(layout.heading).size(), '-'))
          << "page " << page;
    }
    if (page == 14) {  // the title block of the title screen
      // 'b' falls to the default case below, so these rows are neither required to be blank nor
      // held to start in column 1; their text is compared here instead.
      kind[5] = kind[8] = kind[9] = 'b';
      EXPECT_EQ(con.text_at(5, 10, 22), game::title_text);
      EXPECT_EQ(trimmed(con.text_at(8, 14, 27)), game::credit_line);
      EXPECT_EQ(trimmed(con.text_at(9, 9, 32)), game::author_line);
    }
    // Rows 24 and 25 are left to the prompt checks after the loop.
    for (int row = 1; row <= 23; ++row) {
      const std::string text = con.row_text(row);
      switch (kind[static_cast<std::size_t>(row)]) {
        case 't':
          EXPECT_NE(text[0], ' ') << "page " << page << " row " << row << "\n" << con.dump();
          EXPECT_EQ(con.cell(row, 1).fg, layout.fg) << "page " << page << " row " << row;
          break;
        case ' ':
          EXPECT_EQ(text, std::string(40, ' ')) << "page " << page << " row " << row << "\n"
                                                << con.dump();
          break;
        default:
          break;
      }
      for (int col = 1; col <= 40; ++col) {
        ASSERT_EQ(con.cell(row, col).bg, layout.bg) << "page " << page << " row " << row;
      }
    }
    EXPECT_EQ(con.row_text(24), "      PRESS ANY KEY TO CONTINUE         ") << "page " << page;
    EXPECT_EQ(con.cell(24, 7).fg, 0) << "page " << page;
    EXPECT_EQ(con.cell(24, 7).bg, layout.bg) << "page " << page;
    EXPECT_EQ(con.row_text(25), std::string(40, ' ')) << "page " << page;
  }
}

TEST(InstructionPages, LinesAreAtMost40CharactersAndTheFirstNamesTheGame) {
  for (const game::InstructionPage& page : game::instruction_page_table()) {
    for (const std::string& line : page.lines) {
      EXPECT_LE(line.size(), 40u) << line;
    }
  }
  const std::string first = game::instruction_page_table()[0].lines[0];
  EXPECT_NE(first.find("ZARNO"), std::string::npos) << first;
  // The good-luck wish of page 4 ends with a saying in double quotation marks.
  const std::string wish = game::instruction_page_table()[3].lines.back();
  EXPECT_EQ(wish.back(), '"');
  // With one mark already found at the very end, a count of two means that the other one opens the
  // saying.
  EXPECT_EQ(std::count(wish.begin(), wish.end(), '"'), 2);
}

TEST(InstructionPages, AFortyCharacterLineLeavesNoEmptyRowAfterIt) {
  // Page 6 holds lines of exactly 40 characters; its second block still starts on row 14.
  bool has_full_line = false;
  // Without a line of exactly 40 characters the row checks below would prove nothing about full
  // lines, so the test first makes sure that one exists.
  for (const std::string& line : game::instruction_page_table()[5].lines) {
    has_full_line |= line.size() == 40;
  }
  EXPECT_TRUE(has_full_line);
  ScriptedConsole con;
  show_page(con, 6);
  // The blocks cover rows 5 to 12 and 14 to 21. One extra row after a full line would push text
  // into row 13 or row 22.
  EXPECT_EQ(con.row_text(13), std::string(40, ' '));
  EXPECT_NE(con.cell(14, 1).ch, ' ');
  EXPECT_NE(con.cell(21, 1).ch, ' ');
  EXPECT_EQ(con.row_text(22), std::string(40, ' '));
}

TEST(InstructionPages, AnyKeyAdvancesAndTheEndLeavesTheScreenLightGrey) {
  ScriptedConsole con;
  // Fourteen keys for fourteen pages: the run returns only if each entry, the two-byte one
  // included, advances exactly one page.
  const std::vector<std::string> keys = {
      "\r", "\x1b", " ", "1", std::string("\0H", 2), "Q", "q", "n", "y", "\b", "z", "9", "%", "\t"};
  for (const std::string& key : keys) {
    con.type_key(key);
  }
  ASSERT_EQ(con.run([] {
                 console::set_width(40);
                 game::show_instructions();
               })
                .kind,
            RunOutcome::Kind::returned);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(con.row_text(row), std::string(40, ' ')) << row;
    for (int col = 1; col <= 40; ++col) {
      ASSERT_EQ(con.cell(row, col).bg, 7);
    }
  }
}

}  // namespace
