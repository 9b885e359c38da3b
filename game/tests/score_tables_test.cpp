// The profit-and-loss screen, the film's entries into the high-score tables, the initials
// prompt with its repeat marker, and the score pages with the player's own lines.
#include "game/score_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/tests/ending_test_support.h"

namespace game {
namespace {

using ending_tests::ScratchFolder;

// Cost and gross are in thousands of dollars, so a cost of 12000 stands for $12,000,000. The title
// goes into script_lines[1], from which the statement and the table entries take it.
GameState finished_film(const std::string& title, float cost, float gross) {
  GameState game;
  game.script_lines[1] = title;
  game.total_cost = cost;
  game.total_gross = gross;
  return game;
}

// "title initials value" per rank, so a failing case shows the whole table.
std::string table_summary(const ScoreBoard& board, int table) {
  // Ranks and tables count from 1, so index 0 is not looked at. number_text puts a blank before a
  // positive number, which is why the expected strings have two blanks between initials and value:
  // "QLX" + " " + " 10000".
  std::string summary;
  for (int rank = 1; rank <= score_rank_count; ++rank) {
    const ScoreEntry& entry = board.score_tables[table][rank];
    summary += entry.title + " " + entry.initials + " " + console::number_text(entry.value) + "|";
  }
  return summary;
}

// The expected texts of tables 1 to 4 hold profit, revenue, percentage returned and loss, in that
// order. Amounts are in thousands of dollars; table 3 holds plain percentages.
const std::string default_table1 =
    "E.T. QLX  10000|Star Trek IV ZTV  9000|Jewel of the Nile BKW  7000|Ghostbusters YUF  7000|"
    "Jaws PMD  6000|";
const std::string default_table2 =
    "E.T. QLX  30000|Star Trek IV ZTV  28000|Jewel of the Nile BKW  26000|Ghostbusters YUF  "
    "24000|Jaws PMD  22000|";
// This table is out of order from the start: 300 at rank 3 stands above 336 at rank 4. The
// percentage cases below depend on it, so sorting these entries would change where a film lands.
const std::string default_table3 =
    "Animal House QLX  500|Rocky IV ZTV  450|Porky's IV BKW  300|Halloween YUF  336|Friday the "
    "13th V PMD  270|";
const std::string default_table4 =
    "Heaven's Gate QLX  3000|Cleopatra ZTV  2600|Inchon BKW  2100|Exorcist II YUF  1800|The "
    "Right Stuff PMD  1000|";

// The row 3 heading of the screen on which the initials were asked, or "" if never.
std::string heading_at_initials_prompt(const console::ScriptedConsole& con) {
  // The presented frames are searched because the prompt may no longer be on the final screen. The
  // first frame whose row 24 begins with the prompt decides, and the padding after its heading is
  // cut off.
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(24).rfind("ENTER YOUR INITIALS:", 0) == 0) {
      const std::string row = frame.row_text(3);
      return row.substr(0, row.find_last_not_of(' ') + 1);
    }
  }
  return "";
}

// Each case plays one film through the whole path: statement, comparison with the default tables,
// prompt, entry and save. It then checks the tables in memory, the page the prompt stood over, the
// files written and the tables read back.
TEST(SettleAccounts, FilmEntersTheTablesItBeats) {
  struct Case {
    const char* name;
    float cost;
    float gross;
    std::string tables[4];
    // Page 1 holds tables 1 and 2 and is recorded as 1; the second page holds tables 3 and 4 and
    // is recorded as -1.
    float score_page;  // the page the initials were asked on; 0 when the film entered nothing
  };
  // The trailing blank separates the initials from the value, which the cases write with the
  // leading blank of number_text.
  const std::string f = "QUEST FOR HONOR ABC ";
  // A film must beat an entry to pass it, and the comparison runs from rank 5 upwards until an
  // entry holds. With table 3 at 500, 450, 300, 336, 270, a result of 310 beats 270 but stops at
  // 336, so it takes rank 5 although rank 3 holds only 300. A result of 340 beats 270, 336 and
  // 300, stops at 450 and takes rank 3; 300 and 336 move down one and 270 drops out.
  const Case cases[] = {
      {"a profit equal to rank 5 does not enter",
       10000,
       16000,
       {default_table1, default_table2, default_table3, default_table4},
       0},
      {"6001 pushes Jaws out",
       10000,
       16001,
       {"E.T. QLX  10000|Star Trek IV ZTV  9000|Jewel of the Nile BKW  7000|Ghostbusters YUF  "
        "7000|" +
            f + " 6001|",
        default_table2, default_table3, default_table4},
       1},
      {"7000 goes below both older 7000s",
       10000,
       17000,
       {"E.T. QLX  10000|Star Trek IV ZTV  9000|Jewel of the Nile BKW  7000|Ghostbusters YUF  "
        "7000|" +
            f + " 7000|",
        default_table2, default_table3, default_table4},
       1},
      {"10001 becomes rank 1",
       10000,
       20001,
       {f + " 10001|E.T. QLX  10000|Star Trek IV ZTV  9000|Jewel of the Nile BKW  "
            "7000|Ghostbusters YUF  7000|",
        default_table2, default_table3, default_table4},
       1},
      {"a revenue of 22000 does not enter",
       22000,
       22000,
       {default_table1, default_table2, default_table3, default_table4},
       0},
      {"30001 tops the revenues",
       30000,
       30001,
       {default_table1,
        f + " 30001|E.T. QLX  30000|Star Trek IV ZTV  28000|Jewel of the Nile BKW  "
            "26000|Ghostbusters YUF  24000|",
        default_table3, default_table4},
       1},
      {"310 % replaces rank 5 only: the scan stops at 336",
       1000,
       3100,
       {default_table1, default_table2,
        "Animal House QLX  500|Rocky IV ZTV  450|Porky's IV BKW  300|Halloween YUF  336|" + f +
            " 310|",
        default_table4},
       -1},
      {"340 % goes to rank 3 and the table stays unsorted",
       1000,
       3400,
       {default_table1, default_table2,
        "Animal House QLX  500|Rocky IV ZTV  450|" + f +
            " 340|Porky's IV BKW  300|Halloween "
            "YUF  336|",
        default_table4},
       -1},
      {"a loss of 3500 is the biggest bomb",
       5000,
       1500,
       {default_table1, default_table2, default_table3,
        f + " 3500|Heaven's Gate QLX  3000|Cleopatra ZTV  2600|Inchon BKW  2100|Exorcist II "
            "YUF  1800|"},
       -1},
      {"a loss equal to rank 5 does not enter",
       3000,
       2000,
       {default_table1, default_table2, default_table3, default_table4},
       0},
      {"a big loser enters revenues and bombs, asked once over page 1",
       40000,
       25000,
       {default_table1,
        "E.T. QLX  30000|Star Trek IV ZTV  28000|Jewel of the Nile BKW  26000|" + f +
            " 25000|Ghostbusters YUF  24000|",
        default_table3,
        f + " 15000|Heaven's Gate QLX  3000|Cleopatra ZTV  2600|Inchon BKW  2100|Exorcist II "
            "YUF  1800|"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps the score file saved by one film from becoming the starting
    // tables of the next.
    ScratchFolder folder;  // no score file: the default tables
    console::ScriptedConsole con;
    GameState game = finished_film("QUEST FOR HONOR", c.cost, c.gross);
    ScoreBoard board;
    // The blank answers the statement's "hit any key"; the rest answers the initials prompt. A
    // film that enters no table leaves the letters unread.
    con.type(" abc\r");
    const console::RunOutcome outcome = con.run([&] {
      console::set_width(40);
      settle_accounts(game, board);
    });
    // One key for the statement, and the initials at most once: a second prompt would find
    // no keys left.
    ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned) << con.dump();
    for (int table = 1; table <= 4; ++table) {
      EXPECT_EQ(table_summary(board, table), c.tables[table - 1]) << "table " << table;
    }
    // The big loser enters table 2 with 25000 and table 4 with 40000 - 25000 = 15000. These are on
    // different pages, and the prompt comes over the first of them, so the page stays 1.
    EXPECT_EQ(game.score_page, c.score_page);
    if (c.score_page == 0) {
      EXPECT_EQ(heading_at_initials_prompt(con), "");
      EXPECT_TRUE(folder.file_names().empty()) << "a film that enters nothing writes nothing";
    } else {
      EXPECT_EQ(heading_at_initials_prompt(con), c.score_page == 1
                                                     ? "            HIGHEST PROFIT"
                                                     : "        BEST PERCENTAGE RETURNED");
      // The list is compared whole, so a temporary file left behind by the save would fail here
      // too. The lock file does stay beside the scores.
      EXPECT_EQ(folder.file_names(), (std::vector<std::string>{"TOPSC.dat", "TOPSC.lock"}));
      // What was written reads back as the tables in memory.
      ScoreBoard read_back;
      load_score_file(read_back);
      for (int table = 1; table <= 4; ++table) {
        EXPECT_EQ(table_summary(read_back, table), c.tables[table - 1])
            << "table " << table << " reloaded";
      }
      EXPECT_FALSE(read_back.check_failed);
    }
  }
}

// The profit of 10001 takes rank 1, so E.T. still on row 5 and Jaws still on row 9 show that the
// page under the prompt was drawn from the tables before the film was inserted.
TEST(SettleAccounts, TablesAreShownAsTheyWereBeforeTheEntry) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  GameState game = finished_film("QUEST FOR HONOR", 10000, 20001);
  ScoreBoard board;
  con.type(" abc\r");
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 settle_accounts(game, board);
               })
                .kind,
            console::RunOutcome::Kind::returned);
  for (const console::Screen& frame : con.presented()) {
    if (frame.row_text(24).rfind("ENTER YOUR INITIALS:", 0) == 0) {
      EXPECT_EQ(frame.row_text(5).substr(0, 4), "E.T.");
      EXPECT_EQ(frame.row_text(9).substr(0, 4), "Jaws");
      EXPECT_EQ(frame.row_text(20).substr(0, 14), "YOUR SCORE - $") << "the your-score block";
      return;
    }
  }
  // Reached only when no frame carried the prompt; without it the test would pass having checked
  // nothing.
  ADD_FAILURE() << "the initials were never asked";
}

TEST(FilmResult, PercentReturnedRoundsHalfUp) {
  struct Case {
    float cost;
    float gross;
    float percent;
    const char* result_text;
  };
  // 2000 / 3000 is 66.67 %, which becomes 67, while 31700 / 12000 is 264.17 %, which becomes 264.
  // The result text is the size of the gain or loss without a sign: the second film lost 1000 and
  // gives "1000".
  const Case cases[] = {
      {8000, 12000, 150, "4000"},   {3000, 2000, 67, "1000"},           {5000, 5000, 100, "0"},
      {12000, 31700, 264, "19700"}, {1000, 1234567, 123457, "1233567"},
  };
  for (const Case& c : cases) {
    const FilmResult result = film_result(finished_film("X", c.cost, c.gross));
    EXPECT_EQ(result.percent_returned, c.percent) << c.cost << " " << c.gross;
    EXPECT_EQ(result.result_text, c.result_text);
    // Profit and loss are both signed and mirror each other, so one of them is negative unless the
    // film broke even. The amounts are whole numbers below 2^24, which a float holds exactly, so
    // exact comparison works.
    EXPECT_EQ(result.profit, c.gross - c.cost);
    EXPECT_EQ(result.loss, c.cost - c.gross);
  }
}

// The width is set inside the run, before the function under test, because the expected rows are
// laid out for 40 columns. The outcome is handed back so that each caller can check how the run
// ended.
console::RunOutcome run_on_40_columns(console::ScriptedConsole& con,
                                      const std::function<void()>& fn) {
  return con.run([&] {
    console::set_width(40);
    fn();
  });
}

TEST(ProfitAndLoss, StatementScreen) {
  struct Case {
    float cost;
    float gross;
    std::string row17;
  };
  const Case cases[] = {
      {12000, 31700, "YOU MADE A PROFIT OF $19,700,000"},
      {40000, 25000, "YOU LOST $15,000,000"},
      {5000, 5000, "YOU CAME OUT EVEN!"},
      {1000, 1250, "YOU MADE A PROFIT OF $250,000"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder;
    console::ScriptedConsole con;
    GameState game = finished_film("EXECUTIVE DECISIONS", c.cost, c.gross);
    // Set before the run so that the check of cell (17, 1) can tell that the statement keeps the
    // colour it finds instead of choosing its own.
    console::set_colour(6, 0);
    ScoreBoard board;
    // No key is typed, so the run ends with keys_exhausted where the statement waits for one. That
    // leaves the statement on the screen for the checks below.
    ASSERT_EQ(run_on_40_columns(con, [&] { settle_accounts(game, board); }).kind,
              console::RunOutcome::Kind::keys_exhausted);
    // A 19-character title starts at column 10.
    EXPECT_EQ(con.row_text(2), std::string(9, ' ') + "EXECUTIVE DECISIONS" + std::string(12, ' '));
    EXPECT_EQ(con.text_at(4, 1, 30), "       PROFIT & LOSS STATEMENT");
    EXPECT_EQ(con.text_at(5, 1, 30), "       -----------------------");
    EXPECT_EQ(con.text_at(9, 1, 14), "TOTAL COST - $");
    // The figure starts in column 15, directly after the 14 characters of "TOTAL COST - $". The 4
    // added to the length takes in ",000", which turns thousands into dollars.
    EXPECT_EQ(con.text_at(9, 15, static_cast<int>(money_digits(c.cost).size()) + 4),
              money_digits(c.cost) + ",000");
    EXPECT_EQ(con.text_at(12, 1, 17), "TOTAL REVENUE - $");
    // One column more than the text is read, so a longer message that merely begins with the
    // expected one fails.
    EXPECT_EQ(con.text_at(17, 1, static_cast<int>(c.row17.size()) + 1), c.row17 + " ");
    EXPECT_EQ(con.text_at(24, 1, 24), " HIT ANY KEY TO CONTINUE");
    EXPECT_EQ(con.cell(17, 1).fg, 6) << "in the colours the awards leave";
  }
}

TEST(EnterInitials, TypedInitialsAsStored) {
  struct Case {
    const char* keys;
    const char* stored;
    const char* echoed;  // row 24 from column 21 at the end
  };
  // The echo keeps what was typed, while the stored form is raised to capitals and cut to three
  // characters: "abcd" stays whole on the screen but is stored as "ABC". In the last case '{' is
  // code 123 and becomes 91, '[', and '~' is 126 and becomes 94, '^'; '`' is exactly 96 and so
  // stays.
  const Case cases[] = {
      {"j.r\r", "J.R", "j.r"},   {"abcd\r", "ABC", "abcd"},
      {"\rxy\r", "XY", "xy"},     // an empty answer asks again
      {"a,\"b\r", "AB", "ab"},    // commas and quotes are not taken
      {" q\r", "Q", "q"},         // nor spaces, which the file would not keep
      {"ab\bc\r", "AC", "ac"},    // Backspace erases
      {"ab\177c\r", "AC", "ac"},  // as does the code some terminals send for it
      {"\b\bz\r", "Z", "z"},      // Backspace with nothing typed does nothing
      {"{~`\r", "[^`", "{~`"},    // codes above 96 lose 32, the rest stay
  };
  for (const Case& c : cases) {
    console::ScriptedConsole con;
    con.type(c.keys);
    std::string stored;
    ASSERT_EQ(run_on_40_columns(con, [&] { stored = enter_initials(); }).kind,
              console::RunOutcome::Kind::returned)
        << c.keys;
    EXPECT_EQ(stored, c.stored) << c.keys;
    const std::string echoed = c.echoed;
    EXPECT_EQ(con.text_at(24, 1, 20), "ENTER YOUR INITIALS:");
    // The blank after the echo is part of the check: after "ab", Backspace and "c" the row must
    // read "ac " with nothing left of the erased letter.
    EXPECT_EQ(con.text_at(24, 21, static_cast<int>(echoed.size()) + 1), echoed + " ") << c.keys;
  }
}

// The PC set's accented letters are taken and raised to the capitals it holds for them; a
// character typed that the initials refuse rings the bell, a key without a character does not.
TEST(EnterInitials, AccentedLettersOfThePcSetAreTakenAndOthersRingTheBell) {
  struct Case {
    std::vector<std::string> keys;
    const char* stored;  // in the PC set
    const char* echoed;
    int bells;
  };
  // The lengths are given because these keys begin with a zero byte, at which a string built from
  // the bare literal would end, leaving it empty. After the zero byte come the UTF-8 bytes of a
  // character, or, for the arrow, a key code.
  const std::string a_macron("\0\xc4\x81", 3);  // a letter the PC set lacks, as it arrives
  const std::string euro("\0\xe2\x82\xac", 4);
  const std::string up_arrow("\0H", 2);
  const Case cases[] = {
      {{"\x82", "\x87", "\x81", "\r"}, "\x90\x80\x9a", "\x82\x87\x81", 0},  // éçü: ÉÇÜ
      {{"\xa4", "\x84", "\x94", "\r"}, "\xa5\x8e\x99", "\xa4\x84\x94", 0},  // ñäö: ÑÄÖ
      {{"\x85", "\xe1", "z", "\r"}, "\x85\xe1Z", "\x85\xe1z", 0},  // à and ß have no capital
      {{"\x90", "\x9a", "\r"}, "\x90\x9a", "\x90\x9a", 0},         // ÉÜ typed as capitals
      {{"a", a_macron, "b", "\r"}, "AB", "ab", 1},
      {{euro, "c", "\r"}, "C", "c", 1},
      {{"\x9c", "\xb3", "d", "\r"}, "D", "d", 2},  // the pound sign and a line: no letters
      {{"a", ",", "\"", " ", "b", "\r"}, "AB", "ab", 3},
      {{"a", up_arrow, "\x1b", "b", "\r"}, "AB", "ab", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
    console::ScriptedConsole con;
    for (const std::string& key : c.keys) {
      // Each key is handed over whole, since a key of several bytes must arrive as one key and not
      // as separate characters.
      con.type_key(key);
    }
    std::string stored;
    ASSERT_EQ(run_on_40_columns(con, [&] { stored = enter_initials(); }).kind,
              console::RunOutcome::Kind::returned);
    EXPECT_EQ(stored, c.stored);
    const std::string echoed = c.echoed;
    EXPECT_EQ(con.text_at(24, 21, static_cast<int>(echoed.size()) + 1), echoed + " ");
    // The count separates the two kinds of refusal: comma, quote and blank ring once each, making
    // 3, while the arrow and Escape are passed over silently.
    EXPECT_EQ(con.bells(), c.bells);
  }
}

// A full answer takes no more: each key beyond it rings the bell.
TEST(EnterInitials, KeysBeyondAFullAnswerRingTheBell) {
  console::ScriptedConsole con;
  // The prompt fills columns 1 to 20 and the answer has room for 19 characters, in columns 21 to
  // 39. Of 21 letters the last two are refused, hence two bells.
  con.type(std::string(21, 'w') + "\r");
  std::string stored;
  ASSERT_EQ(run_on_40_columns(con, [&] { stored = enter_initials(); }).kind,
            console::RunOutcome::Kind::returned);
  EXPECT_EQ(stored, "WWW");
  EXPECT_EQ(con.bells(), 2);
}

TEST(EnterInitials, TheCursorShowsWhileTheyAreTyped) {
  console::ScriptedConsole con;
  con.type("ab\r");
  ASSERT_EQ(run_on_40_columns(con,
                              [&] {
                                // The cursor starts hidden so that the test can tell that the
                                // prompt turns it on by itself and puts back the state it found.
                                console::hide_cursor();
                                enter_initials();
                              })
                .kind,
            console::RunOutcome::Kind::returned);
  // Without a presented frame the loop below would check nothing and still pass.
  ASSERT_FALSE(con.presented().empty());
  for (const console::Screen& frame : con.presented()) {
    EXPECT_TRUE(frame.cursor_visible()) << frame.row_text(24);
  }
  EXPECT_FALSE(con.screen().cursor_visible()) << "hidden again once Enter ends them";
}

TEST(EnterInitials, LongAnswersStayOnTheirRow) {
  console::ScriptedConsole con;
  con.type(std::string(30, 'w') + "\r");
  std::string stored;
  ASSERT_EQ(run_on_40_columns(con, [&] { stored = enter_initials(); }).kind,
            console::RunOutcome::Kind::returned);
  EXPECT_EQ(stored, "WWW");
  // Column 40 stays blank: 20 characters of prompt and 19 of answer end at column 39. Row 25 being
  // empty shows that the surplus letters did not wrap onto the next row.
  EXPECT_EQ(con.row_text(24), "ENTER YOUR INITIALS:" + std::string(19, 'w') + " ");
  EXPECT_EQ(con.row_text(25), std::string(40, ' '));
}

ScoreTables tables_with(const std::vector<ScoreEntry>& entries) {
  ScoreTables tables = default_score_tables();
  int place = 0;
  for (const ScoreEntry& entry : entries) {
    // With five ranks to a table, places 0, 3 and 6 become table 1 rank 1, table 1 rank 4 and
    // table 2 rank 2. Seven entries fit, the last at place 18 in table 4; an eighth would land at
    // place 21, in a table 5.
    tables[1 + place / score_rank_count][1 + place % score_rank_count] = entry;
    place += 3;  // spread over several tables
  }
  return tables;
}

TEST(RepeatMarker, OneLetterPastTheHighestInTheTables) {
  struct Case {
    std::vector<ScoreEntry> entries;
    char marker;
  };
  // Only entries with the same title and the same initials, with or without a marker, count. An
  // unmarked one leads to 'A'; otherwise the highest marker found decides, whatever the order of
  // the entries and even if lower letters are missing: "ABCB" alone gives 'C'. "ABD" and "AB" do
  // not match "ABC", so only "ABCX" counts in the last case.
  const Case cases[] = {
      {{}, ' '},
      {{{"SPACE WARS", "ABC", 1}}, 'A'},
      {{{"SPACE WARS", "ABC", 1}, {"SPACE WARS", "ABCA", 1}}, 'B'},
      {{{"SPACE WARS", "ABCA", 1}, {"SPACE WARS", "ABC", 1}}, 'B'},
      {{{"SPACE WARS", "ABCB", 1}}, 'C'},
      {{{"SPACE WARS", "ABC", 1}, {"SPACE WARS", "ABCA", 1}, {"SPACE WARS", "ABCB", 1}}, 'C'},
      {{{"SPACE WARS", "XYZ", 1}, {"BONKERS!", "ABC", 1}}, ' '},
      {{{"SPACE WARS", "ABD", 1}, {"SPACE WARS", "ABCX", 1}, {"SPACE WARS", "AB", 1}}, 'Y'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repeat_marker(tables_with(c.entries), "SPACE WARS", "ABC"), c.marker)
        << c.entries.size() << " entries";
  }
}

// A score file of the default tables with one entry replaced.
void write_file_with(int table, int rank, const ScoreEntry& entry) {
  ScoreBoard board;
  board.score_tables = default_score_tables();
  board.score_tables[table][rank] = entry;
  save_score_file(board);
}

// Initials shorter than three characters take the character after their last as the marker:
// one that would be a comma or a quote is passed over, so the score file stays readable.
TEST(RepeatMarker, NeverACommaOrAQuote) {
  struct Case {
    const char* initials;
    char marker;
  };
  // '+' is code 43 and the next, 44, is the comma, so the marker becomes 45, '-'. '!' is followed
  // by the quote, so '#' is taken. '~' is the upper limit: it is given again instead of moving on
  // to code 127, which is not a printable character.
  for (const Case c :
       {Case{"A+", '-'}, Case{"A!", '#'}, Case{"A*", '+'}, Case{"A}", '~'}, Case{"A~", '~'}}) {
    const ScoreTables tables = tables_with({{"SPACE WARS", c.initials, 1}});
    EXPECT_EQ(repeat_marker(tables, "SPACE WARS", c.initials), c.marker) << c.initials;
  }
}

TEST(RepeatMarker, SecondFilmOfATitleIsMarkedAndShownInLightBlue) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  // The profit is 11000, above the 10000 at the top of table 1, and the revenue of 41000 is above
  // the 30000 at the top of table 2.
  GameState game = finished_film("SPACE WARS", 30000, 41000);  // tops tables 1 and 2
  ScoreBoard board;
  con.type(" abc\r");
  ASSERT_EQ(run_on_40_columns(con,
                              [&] {
                                // The file must be written before settle_accounts, which takes its
                                // tables from there; the board passed in is still empty. The
                                // earlier film stands in table 4, so the marker shows that all the
                                // tables are searched and not just those being entered.
                                write_file_with(4, 2, {"SPACE WARS", "ABC", 2900});
                                settle_accounts(game, board);
                                // Drawn again because the page under the prompt still showed the
                                // tables without the new film.
                                draw_score_page(game, board.score_tables, 1);
                              })
                .kind,
            console::RunOutcome::Kind::returned)
      << con.dump();
  EXPECT_EQ(board.score_tables[1][1].initials, "ABCA");
  EXPECT_EQ(board.score_tables[2][1].initials, "ABCA") << "one answer for both tables";
  EXPECT_EQ(con.row_text(5), "SPACE WARS          ABCA   $11,000,000  ");
  // The initials fill columns 21 to 23 and the marker column 24; column 28 holds the dollar sign.
  EXPECT_EQ(con.cell(5, 23).fg, 11);
  EXPECT_EQ(con.cell(5, 24).fg, 9) << "the marker in light blue";
  EXPECT_EQ(con.cell(5, 28).fg, 11) << "and the amount in light cyan again";
}

TEST(ScorePages, EntryLinesAndColumns) {
  console::ScriptedConsole con;
  GameState game;
  ScoreTables tables = default_score_tables();
  // The replaced entries try the widths: a nine-digit amount, a five-digit percentage, initials
  // with a marker, and initials of one or two letters. The columns must not shift for any of them.
  tables[1][1] = {"Big One", "AB", 123456};
  tables[3][1] = {"Wide", "XYZB", 25000};
  tables[3][2] = {"Mid", "Q", 1500};
  ASSERT_EQ(run_on_40_columns(con, [&] { draw_score_page(game, tables, 1); }).kind,
            console::RunOutcome::Kind::returned);
  EXPECT_EQ(game.score_page, 1);
  EXPECT_EQ(con.row_text(1), std::string(14, ' ') + "HIGH SCORES" + std::string(15, ' '));
  EXPECT_EQ(con.row_text(3).substr(0, 26), std::string(12, ' ') + "HIGHEST PROFIT");
  // Initials start in column 21 and values end in column 38, whatever their length. The stored
  // 123456 thousands appear as $123,456,000.
  EXPECT_EQ(con.row_text(5), "Big One             AB    $123,456,000  ");
  EXPECT_EQ(con.row_text(6), "Star Trek IV        ZTV     $9,000,000  ");
  EXPECT_EQ(con.row_text(9), "Jaws                PMD     $6,000,000  ");
  EXPECT_EQ(con.row_text(11).substr(0, 28), std::string(11, ' ') + "GREATEST REVENUES");
  EXPECT_EQ(con.row_text(13), "E.T.                QLX    $30,000,000  ");
  EXPECT_EQ(con.row_text(17), "Jaws                PMD    $22,000,000  ");
  EXPECT_EQ(con.cell(5, 1).fg, 11);
  EXPECT_EQ(con.cell(5, 1).bg, 0);

  // The second page is drawn on the same console, and whole rows are compared, so anything left
  // from the first page would show.
  ASSERT_EQ(run_on_40_columns(con, [&] { draw_score_page(game, tables, 2); }).kind,
            console::RunOutcome::Kind::returned);
  EXPECT_EQ(game.score_page, -1);
  EXPECT_EQ(con.row_text(3).substr(0, 32), std::string(8, ' ') + "BEST PERCENTAGE RETURNED");
  // Percentages end in column 38 like the amounts, but have no dollar sign, no commas and no added
  // thousands.
  EXPECT_EQ(con.row_text(5), "Wide                XYZB        25000%  ");
  EXPECT_EQ(con.cell(5, 24).fg, 9);
  EXPECT_EQ(con.row_text(6), "Mid                 Q            1500%  ");
  EXPECT_EQ(con.row_text(7), "Porky's IV          BKW           300%  ");
  EXPECT_EQ(con.row_text(11).substr(0, 26), std::string(13, ' ') + "BIGGEST BOMBS");
  EXPECT_EQ(con.row_text(13), "Heaven's Gate       QLX     $3,000,000  ");
  EXPECT_EQ(con.row_text(17), "The Right Stuff     PMD     $1,000,000  ");
  EXPECT_EQ(con.row_text(18), std::string(40, ' '));
}

TEST(ScorePages, YourScoreBlockColumns) {
  struct Case {
    float cost;
    float gross;
    std::string rows[3];
  };
  // Revenue and result both end in column 25, so their indent depends on their length: 15 blanks
  // before the ten characters of "19,700,000", 18 before "500,000". The percentage starts under
  // the first digit of the result instead of being aligned to the right. A film that breaks even
  // is worded as a profit, its result "0" followed by ",000".
  const Case cases[] = {
      {12000,
       31700,
       {"YOUR SCORE - $ 31,700,000 REVENUE", std::string(15, ' ') + "19,700,000 PROFIT",
        std::string(15, ' ') + "264% RETURNED"}},
      {1000,
       500,
       {"YOUR SCORE - $    500,000 REVENUE", std::string(18, ' ') + "500,000 LOSS",
        std::string(18, ' ') + "50% RETURNED"}},
      {5000,
       5000,
       {"YOUR SCORE - $  5,000,000 REVENUE", std::string(20, ' ') + "0,000 PROFIT",
        std::string(20, ' ') + "100% RETURNED"}},
  };
  for (const Case& c : cases) {
    console::ScriptedConsole con;
    GameState game = finished_film("X", c.cost, c.gross);
    ASSERT_EQ(run_on_40_columns(con,
                                [&] {
                                  // The page comes first because the block is laid over it, in
                                  // rows 20 to 22 below the two tables.
                                  draw_score_page(game, default_score_tables(), 1);
                                  show_your_score(game);
                                })
                  .kind,
              console::RunOutcome::Kind::returned);
    for (int i = 0; i < 3; ++i) {
      const std::string& row = c.rows[i];
      // Padding the expected text to 40 columns makes the check cover the rest of the row as well.
      EXPECT_EQ(con.row_text(20 + i), row + std::string(40 - row.size(), ' ')) << c.gross;
    }
    EXPECT_EQ(con.row_text(19), std::string(40, ' '));
  }
}

}  // namespace
}  // namespace game
