// The end-of-game menu: its bar, the page toggle, the reset dialogue with both answers,
// quitting to "return" and playing again with everything emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_tables.h"
#include "game/tests/ending_test_support.h"

namespace game {
namespace {

using console::RunOutcome;
using ending_tests::read_file;
using ending_tests::ScratchFolder;

// A finished game whose tables (on the board) hold one entry of its own.
GameState finished_game(ScoreBoard& board) {
  GameState game;
  // Every field set here is non-zero or non-empty, so the play-again test can tell an emptied
  // field from one that was never filled.
  game.publicity = 4;
  game.thousands_suffix = ",000";
  game.script_lines[1] = "CONSENT TO KILL";
  game.star_names[1] = "Ada Quill";
  game.total_cost = 12000;
  game.total_gross = 31700;
  board.score_tables = default_score_tables();
  // Tables and ranks count from 1. The value 19700 is the gross less the cost, 31700 - 12000, and
  // the entry takes the top place of table 1, where the defaults have "E.T.", so one look at that
  // title tells a kept table from a reset one.
  board.score_tables[1][1] = {"CONSENT TO KILL", "JRR", 19700};
  board.check_failed = false;
  return game;
}

// Saves the tables in memory, then runs the menu on the keys.
RunOutcome run_menu(console::ScriptedConsole& con, GameState& game, ScoreBoard& board,
                    const std::string& keys) {
  // The file must hold the board before the menu starts, since the tests compare what is on disk
  // afterwards. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
  // returns a value.
  EXPECT_EQ(con.run([&] { save_score_file(board); }).kind, RunOutcome::Kind::returned);
  // The keys are queued up front. When they run out while the menu still waits, the run ends as
  // keys_exhausted, which is how the tests recognise a menu that stayed open.
  con.type(keys);
  return con.run([&] {
    console::set_width(40);
    end_menu(game, board);
  });
}

std::string heading(const console::ScriptedConsole& con) {
  // Only trailing blanks are cut, so the indentation of the heading is compared too. On a blank
  // row find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty string.
  const std::string row = con.row_text(3);
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

const std::string page1_heading = "            HIGHEST PROFIT";
const std::string page2_heading = "        BEST PERCENTAGE RETURNED";

TEST(EndMenu, BarUnderThePageAndTheScore) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  ScoreBoard board;
  GameState game = finished_game(board);
  // With no keys at all the menu draws itself and waits, which leaves its first screen to be
  // examined.
  ASSERT_EQ(run_menu(con, game, board, "").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(heading(con), page1_heading);
  EXPECT_EQ(game.score_page, 1);
  EXPECT_EQ(con.row_text(5).substr(0, 23), "CONSENT TO KILL     JRR");
  // Amounts are held in thousands: the gross of 31700 is shown as 31,700 followed by the suffix
  // ",000".
  EXPECT_EQ(con.row_text(20).substr(0, 33), "YOUR SCORE - $ 31,700,000 REVENUE");
  EXPECT_EQ(con.row_text(24), "P)LAY AGAIN      V)IEW OTHER PAGE       ");
  EXPECT_EQ(con.row_text(25), "R)ESET SCORES    Q)UIT                  ");
  // The bar's colours must cover all 40 columns of both rows, blanks after the text included.
  // ASSERT stops at the first wrong cell instead of reporting up to 80 of them.
  for (int row : {24, 25}) {
    for (int col = 1; col <= 40; ++col) {
      ASSERT_EQ(con.cell(row, col).fg, 0) << row << "," << col;
      ASSERT_EQ(con.cell(row, col).bg, 1) << row << "," << col;
    }
  }
}

TEST(EndMenu, PageToggleAndIgnoredKeys) {
  struct Case {
    float score_page_before;
    std::string keys;
    std::string heading;
    float score_page_after;
  };
  // Page one is 1 and page two is -1. An unset 0 becomes 1 as the menu opens, while -1 stays as it
  // is. Each V in either case swaps the page, so "vV" goes 1, -1, 1; the digit, Enter, space and
  // Escape leave it alone.
  const Case cases[] = {
      {0, "", page1_heading, 1},   {-1, "", page2_heading, -1}, {1, "v", page2_heading, -1},
      {1, "vV", page1_heading, 1}, {-1, "V", page1_heading, 1}, {1, "x1\r \x1b", page1_heading, 1},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, console and board, so no key, file or table is carried over
    // from the case before.
    ScratchFolder folder;
    console::ScriptedConsole con;
    ScoreBoard board;
    GameState game = finished_game(board);
    game.score_page = c.score_page_before;
    ASSERT_EQ(run_menu(con, game, board, c.keys).kind, RunOutcome::Kind::keys_exhausted);
    EXPECT_EQ(heading(con), c.heading) << "keys " << c.keys;
    EXPECT_EQ(game.score_page, c.score_page_after);
    EXPECT_EQ(con.row_text(24).substr(0, 11), "P)LAY AGAIN");
    EXPECT_EQ(board.score_tables[1][1].title, "CONSENT TO KILL") << "nothing reset";
  }
}

// The reset dialogue as shown while it waits for its answer.
const console::Screen* reset_question(const console::ScriptedConsole& con) {
  // The dialogue is gone from the final screen once it is answered, so it is looked for among the
  // frames shown along the way. Comparing rfind from position 0 with 0 tests for a prefix; null
  // means that no frame had the question.
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(12).rfind("IS THAT WHAT YOU WANT(Y/N)?", 0) == 0) {
      return &frame;
    }
  }
  return nullptr;
}

TEST(EndMenu, ResetAnsweredNoKeepsTheFileAndShowsPageOne) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  ScoreBoard board;
  GameState game = finished_game(board);
  // Starting on page two makes the return to page one after the answer visible.
  game.score_page = -1;
  std::string before;
  con.type("rx5n");  // keys other than Y and N are ignored at the question
  // run_menu is not used here because the file has to be read between the save and the menu. Of
  // the queued keys, r opens the dialogue, x and 5 do nothing, and n closes it.
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 save_score_file(board);
                 before = read_file("TOPSC.dat");
                 end_menu(game, board);
               })
                .kind,
            RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(read_file("TOPSC.dat"), before);
  EXPECT_EQ(heading(con), page1_heading);
  EXPECT_EQ(game.score_page, 1);
  EXPECT_EQ(board.score_tables[1][1].title, "CONSENT TO KILL") << "read again, unchanged";

  const console::Screen* question = reset_question(con);
  // This has to be an ASSERT, as the lines below dereference the pointer.
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->row_text(2).substr(0, 26), "        RESET ZARNO SCORES");
  // Eight blanks come before the title, so column 9 is its first letter, shown in 0 on 7, and
  // column 8 is the last cell outside the highlight.
  EXPECT_EQ(question->cell(2, 9).fg, 0);
  EXPECT_EQ(question->cell(2, 9).bg, 7);
  EXPECT_EQ(question->cell(2, 8).bg, 0) << "the background is black";
  EXPECT_EQ(question->row_text(6).substr(0, 28), "THIS WILL DELETE THE CURRENT");
  EXPECT_EQ(question->row_text(7).substr(0, 33), "\"MOVIE ZARNO\" HIGH SCORE FILE AND");
  EXPECT_EQ(question->row_text(8).substr(0, 35), "RESETS THE SCORES TO THEIR ORIGINAL");
  EXPECT_EQ(question->row_text(9).substr(0, 7), "VALUE. ");
  // The question takes columns 1 to 27, which leaves 13 of the 40 columns to be blank.
  EXPECT_EQ(question->row_text(12).substr(27), std::string(13, ' ')) << "ignored keys not echoed";
  EXPECT_EQ(question->cell(6, 1).fg, 7);
}

TEST(EndMenu, ResetAnsweredYesWritesTheDefaults) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  ScoreBoard board;
  GameState game = finished_game(board);
  // The flag is raised beforehand so that the reset can be seen to clear it. The keys turn to page
  // two, open the dialogue and confirm it; the menu then has to be back on page one with the
  // defaults in the file, in memory and on the screen.
  board.check_failed = true;
  ASSERT_EQ(run_menu(con, game, board, "vRy").kind, RunOutcome::Kind::keys_exhausted);
  EXPECT_EQ(ending_tests::crlf_lines(read_file("TOPSC.dat"))[0], "E.T.");
  EXPECT_EQ(board.score_tables[1][1].title, "E.T.");
  EXPECT_FALSE(board.check_failed);
  EXPECT_EQ(heading(con), page1_heading);
  EXPECT_EQ(con.row_text(5).substr(0, 4), "E.T.");
  EXPECT_EQ(game.score_page, 1);
}

TEST(EndMenu, QuitClearsTheScreenAndStartsReturn) {
  for (const std::string key : {"q", "Q"}) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    ScoreBoard board;
    GameState game = finished_game(board);
    const RunOutcome outcome = run_menu(con, game, board, key);
    // Quitting ends the run by starting another program, so end_menu does not return to its caller
    // as it does for P.
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::program_started);
    EXPECT_EQ(outcome.started_program, "return");
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(con.row_text(row), std::string(40, ' ')) << "row " << row;
    }
  }
}

TEST(EndMenu, PlayAgainEmptiesTheGameAndTheTables) {
  for (const std::string key : {"p", "P"}) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    ScoreBoard board;
    GameState game = finished_game(board);
    // A page other than 0 is needed here, or the check that it goes back to 0 would prove nothing.
    game.score_page = -1;
    ASSERT_EQ(run_menu(con, game, board, key).kind, RunOutcome::Kind::returned);
    EXPECT_EQ(game.publicity, 0);
    EXPECT_EQ(game.thousands_suffix, "");
    EXPECT_EQ(game.script_title(), "");
    EXPECT_EQ(game.star_names[1], "");
    EXPECT_EQ(game.total_cost, 0);
    EXPECT_EQ(game.total_gross, 0);
    EXPECT_EQ(game.score_page, 0);
    // Both indexes run from 1 up to and including their counts, so the default entries are checked
    // as well as the game's own.
    for (int table = 1; table <= score_table_count; ++table) {
      for (int rank = 1; rank <= score_rank_count; ++rank) {
        const ScoreEntry& entry = board.score_tables[table][rank];
        EXPECT_TRUE(entry.title.empty() && entry.initials.empty() && entry.value == 0);
      }
    }
    // Only the tables in memory are emptied. The first line of the file is the title at table 1,
    // rank 1, as run_menu saved it.
    EXPECT_EQ(ending_tests::crlf_lines(read_file("TOPSC.dat"))[0], "CONSENT TO KILL")
        << "the file keeps the scores for the next game";
  }
}

}  // namespace
}  // namespace game
