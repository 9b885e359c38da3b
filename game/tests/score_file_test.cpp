// The score file: its 61-line layout, the check value through hand edits and resets, the
// missing, short and damaged file, and the rewrite that replaces the file whole.
#include "game/score_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted/scripted_console.h"
#include "console/testing/plain_user.h"
#include "console/testing/screen_text.h"
#include "game/driver.h"
#include "game/phases.h"
#include "game/score_keeping.h"
#include "game/score_tables.h"
#include "game/tests/ending_test_support.h"
#include "game/tests/game_test_support.h"

namespace game {
namespace {

using console::RunOutcome;
using ending_tests::crlf_lines;
using ending_tests::read_file;
using ending_tests::ScratchFolder;
using ending_tests::write_file;

// The sixty lines of the default tables, as a reset writes them.
const std::vector<std::string> default_lines = {
    "E.T.",
    "QLX",
    "10000",
    "Star Trek IV",
    "ZTV",
    "9000",
    "Jewel of the Nile",
    "BKW",
    "7000",
    "Ghostbusters",
    "YUF",
    "7000",
    "Jaws",
    "PMD",
    "6000",
    "E.T.",
    "QLX",
    "30000",
    "Star Trek IV",
    "ZTV",
    "28000",
    "Jewel of the Nile",
    "BKW",
    "26000",
    "Ghostbusters",
    "YUF",
    "24000",
    "Jaws",
    "PMD",
    "22000",
    "Animal House",
    "QLX",
    "500",
    "Rocky IV",
    "ZTV",
    "450",
    "Porky's IV",
    "BKW",
    "300",
    "Halloween",
    "YUF",
    "336",
    "Friday the 13th V",
    "PMD",
    "270",
    "Heaven's Gate",
    "QLX",
    "3000",
    "Cleopatra",
    "ZTV",
    "2600",
    "Inchon",
    "BKW",
    "2100",
    "Exorcist II",
    "YUF",
    "1800",
    "The Right Stuff",
    "PMD",
    "1000",
};

// The files a folder holds once the game has written its scores: those named and the lock file
// that saves take turns by, which stays.
std::vector<std::string> with_lock_file(std::vector<std::string> names) {
  names.push_back("TOPSC.lock");
  std::sort(names.begin(), names.end());
  return names;
}

RunOutcome run(console::ScriptedConsole& con, const std::function<void()>& fn) {
  return con.run([&] {
    console::set_width(40);
    fn();
  });
}

void reset_to_defaults(console::ScriptedConsole& con) {
  con.type("y");
  ScoreBoard board;
  ASSERT_EQ(run(con, [&] { reset_scores_dialogue(board); }).kind, RunOutcome::Kind::returned);
}

// The accounts of a film that enters table 1 (and table 2) of the default tables; the
// initials are typed. The board is left as the end menu would find it.
RunOutcome settle_a_winning_film(console::ScriptedConsole& con, const std::string& title,
                                 ScoreBoard& board) {
  GameState game;
  game.script_lines[1] = title;
  game.total_cost = 20000;
  game.total_gross = 40000;
  con.type(" abc\r");
  return run(con, [&] { settle_accounts(game, board); });
}

RunOutcome settle_a_winning_film(console::ScriptedConsole& con, const std::string& title) {
  ScoreBoard board;
  return settle_a_winning_film(con, title, board);
}

void play_a_winning_film(console::ScriptedConsole& con, const std::string& title) {
  ASSERT_EQ(settle_a_winning_film(con, title).kind, RunOutcome::Kind::returned) << con.dump();
}

// The accounts of a winning film whose save fails, with a key for the screen that says so: how
// the run went, the failure it is to end with, and that screen (empty when none was shown).
struct UnsavedResult {
  RunOutcome outcome;
  std::optional<console::Failure> failure;
  std::string told;
};

UnsavedResult settle_a_film_not_saved(console::ScriptedConsole& con, ScoreBoard& board) {
  GameState game;
  game.script_lines[1] = "SPACE WARS";
  game.total_cost = 20000;
  game.total_gross = 40000;
  con.type(" abc\r ");
  UnsavedResult result;
  result.outcome = run(con, [&] { settle_accounts(game, board); });
  result.failure = console::closing_words().failure;
  for (const console::Screen& frame : con.presented()) {
    if (testing_support::shows(frame, "YOUR RESULT COULD NOT BE SAVED:")) {
      // The rows joined as the wrapped message was cut: at a space.
      result.told.clear();
      for (int row = 1; row <= console::Screen::rows; ++row) {
        std::string text = frame.row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        result.told += text + " ";
      }
    }
  }
  return result;
}

UnsavedResult settle_a_film_not_saved(console::ScriptedConsole& con) {
  ScoreBoard board;
  return settle_a_film_not_saved(con, board);
}

// The tables the score file holds now, read as a game end reads them.
ScoreBoard loaded(console::ScriptedConsole& con) {
  ScoreBoard board;
  EXPECT_EQ(run(con, [&] { load_score_file(board); }).kind, RunOutcome::Kind::returned);
  return board;
}

bool load_and_check(console::ScriptedConsole& con) {
  return !loaded(con).check_failed;
}

TEST(ScoreFile, DefaultFileLayout) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  EXPECT_EQ(folder.file_names(), with_lock_file({"topsc.dat"}));
  const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / "topsc.dat"));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 60), default_lines);
  EXPECT_TRUE(check_matches(check_sum(default_score_tables()), console::value_of(lines[60])))
      << lines[60];
  const ScoreBoard board = loaded(con);
  EXPECT_FALSE(board.check_failed);
  EXPECT_EQ(board.score_tables[3][3].value, 300) << "table 3 as listed, unsorted";
  EXPECT_EQ(board.score_tables[3][4].value, 336);
}

TEST(ScoreFile, MissingFileReadsAsTheDefaultTables) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  ScoreBoard board;
  board.check_failed = true;
  ASSERT_EQ(run(con, [&] { load_score_file(board); }).kind, RunOutcome::Kind::returned);
  EXPECT_FALSE(board.check_failed);
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& loaded = board.score_tables[table][rank];
      const ScoreEntry& expected = default_score_tables()[table][rank];
      EXPECT_EQ(loaded.title, expected.title);
      EXPECT_EQ(loaded.initials, expected.initials);
      EXPECT_EQ(loaded.value, expected.value);
    }
  }
  EXPECT_TRUE(folder.file_names().empty()) << "reading writes nothing";
}

TEST(ScoreFile, RewriteAfterAGameUsesThePrintFormAndReadsBack) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  ScoreBoard board;
  ASSERT_EQ(settle_a_winning_film(con, "GUNS & RIFLES", board).kind, RunOutcome::Kind::returned);
  EXPECT_EQ(folder.file_names(), with_lock_file({"TOPSC.dat"})) << "no temporary left";
  const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / "TOPSC.dat"));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "GUNS & RIFLES");
  EXPECT_EQ(lines[1], "ABC");
  EXPECT_EQ(lines[2], " 20000 ");
  EXPECT_EQ(lines[3], "E.T.");
  EXPECT_EQ(lines[5], " 10000 ");
  EXPECT_EQ(lines[15], "GUNS & RIFLES") << "table 2 rank 1";
  EXPECT_EQ(lines[17], " 40000 ");
  EXPECT_EQ(lines[38], " 300 ");
  EXPECT_EQ(lines[59], " 1000 ");
  EXPECT_EQ(lines[60].front(), ' ');
  EXPECT_EQ(lines[60].back(), ' ');
  const ScoreBoard read_back = loaded(con);
  EXPECT_FALSE(read_back.check_failed);
  EXPECT_EQ(check_value(read_back.score_tables), check_value(board.score_tables));
  EXPECT_EQ(read_back.score_tables[1][1].title, "GUNS & RIFLES");
  EXPECT_EQ(read_back.score_tables[1][2].title, "E.T.");
}

// A page of the web edition plays on a copy of the kept score file, which another page may save
// to while this game runs: the save takes its turn first and only then reads the file again.
TEST(ScoreFile, ASaveReadsTheFileAgainOnceItsTurnHasCome) {
  ScratchFolder folder;
  std::string saved_elsewhere;
  {
    console::ScriptedConsole other;
    play_a_winning_film(other, "OTHER FILM");
    saved_elsewhere = read_file(folder.path() / "TOPSC.dat");
    std::filesystem::remove(folder.path() / "TOPSC.dat");
  }
  console::ScriptedConsole con;
  std::vector<std::string> turns;
  con.before_turn([&](const std::string& lock) {
    turns.push_back(lock);
    write_file(folder.path() / "TOPSC.dat", saved_elsewhere);
  });
  play_a_winning_film(con, "GUNS & RIFLES");
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(std::filesystem::path(turns[0]).filename(), "TOPSC.lock");
  const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / "TOPSC.dat"));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "OTHER FILM") << "the entry saved in the meantime, ahead on equal value";
  EXPECT_EQ(lines[3], "GUNS & RIFLES");
}

// A score file of these tables as another game would have written it, its check value right.
std::string score_file_of(const ScoreTables& tables) {
  std::string text;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      const ScoreEntry& entry = tables[table][rank];
      text += entry.title + "\r\n" + entry.initials + "\r\n" + console::number_text(entry.value) +
              " \r\n";
    }
  }
  return text + console::number_text(check_value(tables)) + " \r\n";
}

// The entries a save adds go into the file as it stands under the lock by the rule of the game
// end: a value equal to rank 5 there does not enter, and the entry another game saved stays.
TEST(ScoreFile, AnEntryEqualToRankFiveOnDiskDoesNotPushItOut) {
  struct Case {
    float rank5_on_disk;
    const char* rank5_after;  // the title at rank 5 of the profits once this game has saved
  };
  // The film makes a profit of 20000 and a revenue of 40000.
  const Case cases[] = {{20000, "FIFTH"}, {19999, "SPACE WARS"}, {20001, "FIFTH"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank5_on_disk);
    ScratchFolder folder;
    ScoreTables saved_elsewhere = default_score_tables();
    const char* titles[] = {"", "FIRST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      saved_elsewhere[1][rank] = {titles[rank], "OTH", static_cast<float>(31000 - 1000 * rank)};
    }
    saved_elsewhere[1][5].value = c.rank5_on_disk;
    console::ScriptedConsole con;
    con.before_turn([&](const std::string&) {
      write_file(folder.path() / "TOPSC.dat", score_file_of(saved_elsewhere));
    });
    play_a_winning_film(con, "SPACE WARS");
    const ScoreBoard board = loaded(con);
    EXPECT_FALSE(board.check_failed);
    EXPECT_EQ(board.score_tables[1][4].title, "FOURTH");
    EXPECT_EQ(board.score_tables[1][5].title, c.rank5_after);
    EXPECT_EQ(board.score_tables[2][1].title, "SPACE WARS") << "its other entry goes in";
  }
}

std::string with_line(const std::string& file, int line_number, const std::string& line) {
  std::vector<std::string> lines = crlf_lines(file);
  lines[static_cast<std::size_t>(line_number - 1)] = line;
  std::string text;
  for (const std::string& l : lines) {
    text += l + "\r\n";
  }
  return text;
}

TEST(ScoreFile, HandEditFailsTheCheckUntilAReset) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  const std::string defaults = read_file("topsc.dat");
  write_file("topsc.dat", with_line(defaults, 6, "9500"));  // Star Trek IV earns a little more
  const ScoreBoard edited = loaded(con);
  EXPECT_TRUE(edited.check_failed);
  EXPECT_EQ(edited.score_tables[1][2].value, 9500) << "the edited file still loads";

  // Every rewrite after a game keeps the file failing, one game after another.
  play_a_winning_film(con, "SPACE WARS");
  const ScoreBoard once = loaded(con);
  EXPECT_TRUE(once.check_failed);
  EXPECT_NEAR(once.computed_check - once.score_check, failed_check_offset, 1);
  play_a_winning_film(con, "DEMON DUSTERS");
  const ScoreBoard twice = loaded(con);
  EXPECT_TRUE(twice.check_failed);
  // And the game plays on: an equal profit ranks below the older one.
  EXPECT_EQ(twice.score_tables[1][1].title, "SPACE WARS");
  EXPECT_EQ(twice.score_tables[1][2].title, "DEMON DUSTERS");

  reset_to_defaults(con);
  EXPECT_EQ(read_file("topsc.dat"), defaults);
  EXPECT_TRUE(load_and_check(con));
  play_a_winning_film(con, "SPACE WARS");
  EXPECT_TRUE(load_and_check(con)) << "a reset file passes again after later games";
}

// Titles edited in by hand in quotes, with a comma or spaces at an end, read back the same after
// the game has rewritten the file, and the file keeps its 61 lines.
TEST(ScoreFile, HandEditedTitlesSurviveARewrite) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  std::string edited = with_line(read_file("topsc.dat"), 4, "\"Stars, Again\"");
  edited = with_line(edited, 7, "\"  Spaced  \"");
  edited = with_line(edited, 8, "A\"B");
  write_file("topsc.dat", edited);
  EXPECT_TRUE(load_and_check(con)) << "the check is over the values only";
  play_a_winning_film(con, "SPACE WARS");
  ASSERT_EQ(crlf_lines(read_file("topsc.dat")).size(), 61u);
  const ScoreBoard board = loaded(con);
  EXPECT_FALSE(board.check_failed);
  const ScoreTable& profits = board.score_tables[1];
  EXPECT_EQ(profits[1].title, "SPACE WARS");
  EXPECT_EQ(profits[3].title, "Stars, Again");
  EXPECT_EQ(profits[4].title, "  Spaced  ");
  EXPECT_EQ(profits[4].initials, "A\"B");
}

// Accented initials go into the file in UTF-8, as any text file of the game may be written, and
// come back as the PC's letters they were.
TEST(ScoreFile, AccentedInitialsAreKeptAndReadBack) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  GameState game;
  game.script_lines[1] = "FINAL REUNION";
  game.total_cost = 20000;
  game.total_gross = 40000;
  con.type(" \x82\x87\x81\r");  // éçü
  ScoreBoard board;
  ASSERT_EQ(run(con, [&] { settle_accounts(game, board); }).kind, RunOutcome::Kind::returned);
  const std::vector<std::string> lines = crlf_lines(read_file("TOPSC.dat"));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[1], "\xc3\x89\xc3\x87\xc3\x9c") << "ÉÇÜ in UTF-8";
  const ScoreBoard read_back = loaded(con);
  EXPECT_FALSE(read_back.check_failed);
  EXPECT_EQ(read_back.score_tables[1][1].initials, "\x90\x80\x9a");
  EXPECT_EQ(read_back.score_tables[2][1].initials, "\x90\x80\x9a");
}

// Control characters (DEL among them) edited into a title or initials cannot stand in a line of
// the file: a rewrite drops them and keeps the rest.
TEST(ScoreFile, ControlCharactersEditedInAreDroppedAtTheRewrite) {
  struct Case {
    const char* edited;
    const char* rewritten;
  };
  const Case cases[] = {
      {"Rub\x7fout", "Rubout"},   {"\x7f\x7f", ""},     {"Tab\there", "Tabhere"},
      {"\x1b[1mBold", "[1mBold"}, {"Bell\x07", "Bell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.edited)));
    ScratchFolder folder;
    console::ScriptedConsole con;
    reset_to_defaults(con);
    std::string edited = with_line(read_file("topsc.dat"), 10, c.edited);  // a title at rank 4
    edited = with_line(edited, 26, c.edited);                              // initials at rank 4
    write_file("topsc.dat", edited);
    play_a_winning_film(con, "SPACE WARS");  // both move down to rank 5
    const std::vector<std::string> lines = crlf_lines(read_file("topsc.dat"));
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[12], c.rewritten) << "table 1 rank 5 holds the edited title";
    EXPECT_EQ(lines[28], c.rewritten) << "table 2 rank 5 holds the edited initials";
  }
}

TEST(ScoreFile, CheckDependsOnEveryValueAndItsPlace) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  const std::string defaults = read_file("topsc.dat");
  struct Edit {
    int line;
    std::string text;
    int second_line;  // 0, or a line that takes the first line's old text (a swap)
    std::string second_text;
  };
  std::vector<Edit> edits;
  for (int entry = 0; entry < 20; ++entry) {
    const int value_line = entry * 3 + 3;
    const float value = console::value_of(default_lines[static_cast<std::size_t>(value_line - 1)]);
    edits.push_back({value_line, std::to_string(static_cast<int>(value) + 1), 0, ""});
  }
  edits.push_back({39, "336", 42, "300"});     // table 3 ranks 3 and 4 exchanged
  edits.push_back({3, "30000", 18, "10000"});  // rank 1 of tables 1 and 2 exchanged
  edits.push_back({45, "1000", 60, "270"});    // across tables 3 and 4
  for (const Edit& edit : edits) {
    std::string edited = with_line(defaults, edit.line, edit.text);
    if (edit.second_line != 0) {
      edited = with_line(edited, edit.second_line, edit.second_text);
    }
    write_file("topsc.dat", edited);
    EXPECT_FALSE(load_and_check(con)) << "line " << edit.line << " made " << edit.text;
  }
}

TEST(ScoreFile, CheckToleranceAbsorbsSevenDigitRounding) {
  for (const float check : {20.0f, 1.0f, 0.3333333f, 99.99999f, 123456.7f, 123456.78f, 999999.94f,
                            1234567.0f, 9999999.0f, 65432.1f, -4321.987f, 2e10f, 3e38f}) {
    const CheckSum computed{check, std::fabs(check)};
    const float written = console::value_of(console::number_text(check));
    EXPECT_TRUE(check_matches(computed, written)) << console::number_text(check);
    const float offset =
        console::value_of(console::number_text(check_value_to_write(computed, CheckState::failed)));
    EXPECT_FALSE(check_matches(computed, offset)) << check;
  }
}

// Tables whose values cancel out in the sum: each value's rounding still stays inside the
// tolerance.
TEST(ScoreFile, CheckToleranceHoldsWhenTermsCancel) {
  ScoreTables tables = default_score_tables();
  for (int rank = 1; rank <= score_rank_count; ++rank) {
    tables[1][rank].value = 9876543;
    tables[2][rank].value = -9876543;
  }
  ScoreTables written = tables;
  for (int table = 1; table <= score_table_count; ++table) {
    for (int rank = 1; rank <= score_rank_count; ++rank) {
      float& value = written[table][rank].value;
      value = console::value_of(console::number_text(value * 1.0000003f));
    }
  }
  const float check = console::value_of(console::number_text(check_value(tables)));
  EXPECT_TRUE(check_matches(check_sum(written), check));
}

TEST(ScoreFile, OutlandishHandEditedValuesStayFailedAndTheFileStaysReadable) {
  for (const char* edited_value : {"2E10", "3E+38", "1E+39", "-3E+38", "1E-30"}) {
    SCOPED_TRACE(edited_value);
    ScratchFolder folder;
    console::ScriptedConsole con;
    reset_to_defaults(con);
    write_file("topsc.dat", with_line(read_file("topsc.dat"), 3, edited_value));
    for (const char* title : {"SPACE WARS", "DEMON DUSTERS", "BONKERS!"}) {
      const ScoreBoard board = loaded(con);
      EXPECT_TRUE(board.check_failed);
      for (int table = 1; table <= score_table_count; ++table) {
        for (int rank = 1; rank <= score_rank_count; ++rank) {
          const float value = board.score_tables[table][rank].value;
          EXPECT_TRUE(std::isfinite(value));
          EXPECT_LE(std::fabs(value), largest_score_value);
        }
      }
      play_a_winning_film(con, title);
      const std::vector<std::string> lines = crlf_lines(read_file("topsc.dat"));
      ASSERT_EQ(lines.size(), 61u);
      for (const std::string& line : lines) {
        EXPECT_EQ(line.find("nf"), std::string::npos) << line;
        EXPECT_EQ(line.find("NF"), std::string::npos) << line;
      }
    }
    EXPECT_FALSE(load_and_check(con)) << "still failed after three rewrites";
  }
}

// A file damaged while the game ran (the start offers to keep a damaged one aside): the result
// is not kept, the screen says why, the run is to end with that failure, and the file stays.
TEST(ScoreFile, ShortOrDamagedFileAtAGameEndKeepsNoResultAndStaysUntouched) {
  struct Case {
    const char* name;
    int keep_lines;    // lines of the default file kept
    int damaged_line;  // 0, or a line replaced by damaged_text
    const char* damaged_text;
    const char* message_part;
  };
  const Case cases[] = {
      {"forty lines", 40, 0, "", "short score file: it ends after 40 of its 61 items"},
      {"no check value", 60, 0, "", "short score file: it ends after 60 of its 61 items"},
      {"empty", 0, 0, "", "short score file: it ends after 0 of its 61 items"},
      {"a word for a value", 61, 9, "lots", "item 9 should be a number but is \"lots\""},
      {"an empty value", 61, 30, "", "item 30 should be a number"},
      {"a word for the check", 61, 61, "check", "item 61 should be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    console::ScriptedConsole con;
    reset_to_defaults(con);
    std::vector<std::string> lines = crlf_lines(read_file("topsc.dat"));
    if (c.damaged_line != 0) {
      lines[static_cast<std::size_t>(c.damaged_line - 1)] = c.damaged_text;
    }
    lines.resize(static_cast<std::size_t>(c.keep_lines));
    std::string content;
    for (const std::string& line : lines) {
      content += line + "\r\n";
    }
    write_file("topsc.dat", content);

    const UnsavedResult result = settle_a_film_not_saved(con);
    ASSERT_EQ(result.outcome.kind, RunOutcome::Kind::returned) << con.dump();
    ASSERT_TRUE(result.failure.has_value());
    const std::string message = console::failure_message(*result.failure);
    EXPECT_NE(message.find("TOPSC.dat"), std::string::npos) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    EXPECT_NE(result.told.find(c.message_part), std::string::npos) << result.told;
    EXPECT_EQ(read_file("topsc.dat"), content) << "the file is left as it was";
    EXPECT_EQ(folder.file_names(), with_lock_file({"topsc.dat"}));
  }
}

TEST(ScoreFile, BothNamesReachOneFile) {
  // The name the file has on disk before the game; "" for none.
  for (const char* existing : {"topsc.dat", "TOPSC.DAT", "TOPSC.dat", ""}) {
    SCOPED_TRACE(existing);
    ScratchFolder folder;
    console::ScriptedConsole con;
    std::string name = existing;
    if (!name.empty()) {
      reset_to_defaults(con);
      std::filesystem::rename("topsc.dat", name);
    }
    play_a_winning_film(con, "BONKERS!");
    if (name.empty()) {
      name = "TOPSC.dat";
    }
    EXPECT_EQ(folder.file_names(), with_lock_file({name}));
    EXPECT_EQ(crlf_lines(read_file(name))[0], "BONKERS!");
    reset_to_defaults(con);
    EXPECT_EQ(folder.file_names(), with_lock_file({name})) << "the reset too";
    EXPECT_EQ(crlf_lines(read_file(name))[0], "E.T.");
  }
}

// What others may leave under names a save could use: a directory or a symbolic link where an
// older version wrote its one temporary name. The save goes through, and through no link.
TEST(ScoreFile, LeftoversBesideTheFileAreNeitherUsedNorFollowed) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  std::filesystem::create_directory("TOPSC.new");
  write_file("elsewhere.txt", "not a score file\r\n");
  std::filesystem::create_symlink("elsewhere.txt", ".TOPSC.dat.new");
  play_a_winning_film(con, "SPACE WARS");
  EXPECT_EQ(crlf_lines(read_file("topsc.dat"))[0], "SPACE WARS");
  EXPECT_FALSE(std::filesystem::is_symlink("topsc.dat"));
  EXPECT_EQ(read_file("elsewhere.txt"), "not a score file\r\n");
  EXPECT_TRUE(std::filesystem::is_directory("TOPSC.new")) << "what was there is left alone";
  EXPECT_TRUE(std::filesystem::is_symlink(".TOPSC.dat.new"));
}

// A score file reached through a symbolic link (a shared or synced copy, here through a link to
// a link): read through it, and replaced at its end, in that file's own folder, so that the
// link stays and its end gets the scores, a reset's too. The lock and the temporary file are
// made there as well.
TEST(ScoreFile, ALinkedScoreFileIsReplacedAtTheLinksEnd) {
  ScratchFolder folder;
  std::filesystem::create_directory("shared");
  {
    console::ScriptedConsole con;
    reset_to_defaults(con);
  }
  std::filesystem::rename("topsc.dat", "shared/scores.txt");
  ::unlink("TOPSC.lock");
  std::filesystem::create_symlink("shared/scores.txt", "middle.lnk");
  std::filesystem::create_symlink("middle.lnk", "TOPSC.dat");
  console::ScriptedConsole con;
  play_a_winning_film(con, "SPACE WARS");
  EXPECT_TRUE(std::filesystem::is_symlink("TOPSC.dat"));
  EXPECT_EQ(std::filesystem::read_symlink("TOPSC.dat"), "middle.lnk");
  EXPECT_EQ(crlf_lines(read_file("shared/scores.txt"))[0], "SPACE WARS");
  EXPECT_EQ(loaded(con).score_tables[1][1].title, "SPACE WARS") << "read through the links";
  EXPECT_EQ(folder.file_names(), (std::vector<std::string>{"TOPSC.dat", "middle.lnk", "shared"}));
  std::vector<std::string> shared;
  for (const auto& entry : std::filesystem::directory_iterator("shared")) {
    shared.push_back(entry.path().filename().string());
  }
  std::sort(shared.begin(), shared.end());
  EXPECT_EQ(shared, (std::vector<std::string>{"TOPSC.lock", "scores.txt"}));
  reset_to_defaults(con);
  EXPECT_TRUE(std::filesystem::is_symlink("TOPSC.dat"));
  EXPECT_EQ(crlf_lines(read_file("shared/scores.txt"))[0], "E.T.") << "the reset too";
}

// A damaged score file reached through a link is kept aside beside the link's end, where the
// first tables then stand, and the screen names it by its whole path, since it is not in the
// player's folder; the link stays.
TEST(ScoreFile, ADamagedLinkedFileIsKeptAsideBesideTheLinksEnd) {
  ScratchFolder folder;
  std::filesystem::create_directory("shared");
  const std::string damaged = "E.T.\r\nQLX\r\nlots\r\n";
  write_file("shared/scores.txt", damaged);
  std::filesystem::create_symlink("shared/scores.txt", "TOPSC.dat");
  console::ScriptedConsole con;
  con.type("k ");
  ASSERT_EQ(con.run([] { prepare_score_file(); }).kind, RunOutcome::Kind::returned) << con.dump();
  std::string aside;
  for (const auto& entry : std::filesystem::directory_iterator("shared")) {
    if (entry.path().filename().string().rfind("TOPSC-damaged-", 0) == 0) {
      aside = entry.path().string();
    }
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(read_file(aside), damaged);
  EXPECT_EQ(crlf_lines(read_file("shared/scores.txt"))[0], "E.T.") << "the first tables";
  EXPECT_TRUE(std::filesystem::is_symlink("TOPSC.dat"));
  ASSERT_FALSE(con.presented().empty());
  std::string shown;
  for (int row = 1; row <= console::Screen::rows; ++row) {
    shown += con.presented().back().row_text(row);
  }
  std::erase(shown, ' ');  // the path may be cut anywhere
  const std::string whole = (folder.path() / aside).lexically_normal().string();
  EXPECT_NE(shown.find("THEDAMAGEDFILEISKEPTAS" + whole), std::string::npos) << con.dump();
}

// A link that leads nowhere, or to something that is no regular file, is refused before the
// title with the link's end named, and left as it is; at a game's end the result is not kept.
TEST(ScoreFile, ALinkToNoRegularFileIsRefusedAtStart) {
  struct Case {
    const char* what;
    const char* leads_to;
    const char* reason_end;
  };
  const Case cases[] = {
      {"nowhere", "gone/scores.txt", ", which is not there"},
      {"a folder", "shared", ", which is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_test::DataFolder folder;
    std::filesystem::create_directory("shared");
    std::filesystem::create_symlink(c.leads_to, "TOPSC.dat");
    const std::string expected = "open " + (folder.path() / "TOPSC.dat").string() + ": a link to " +
                                 c.leads_to + c.reason_end;
    {
      console::ScriptedConsole con;
      con.type(std::string(40, '\r'));
      const RunOutcome outcome = con.run([] { run_game(); });
      ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << con.dump();
      ASSERT_TRUE(outcome.failure);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(console::failure_message(*outcome.failure), expected);
      for (const console::Screen& frame : con.presented()) {
        EXPECT_FALSE(testing_support::shows(frame, "M O V I E")) << "refused before the title";
      }
    }
    {
      console::ScriptedConsole con;
      const UnsavedResult result = settle_a_film_not_saved(con);
      ASSERT_EQ(result.outcome.kind, RunOutcome::Kind::returned) << con.dump();
      ASSERT_TRUE(result.failure);
      EXPECT_EQ(console::failure_message(*result.failure), expected);
    }
    EXPECT_EQ(std::filesystem::read_symlink("TOPSC.dat"), c.leads_to);
    EXPECT_FALSE(std::filesystem::exists("gone"));
    EXPECT_TRUE(std::filesystem::is_empty("shared"));
  }
}

// The layout of a shared score file on a machine of several users: the file may be written, its
// folder not. No temporary file can be made beside it, so a save cannot go through: the start
// says that scores will not be kept, naming the folder and the system's reason, and the save at
// a game's end gives the same line and leaves the file as it was. The player has no privileges.
TEST(ScoreFile, AFolderThatCannotBeWrittenIsNamedAtStartAndAtTheSave) {
  game_test::DataFolder folder;
  {
    console::ScriptedConsole con;
    reset_to_defaults(con);
  }
  ::unlink("TOPSC.lock");
  const std::string before = read_file("topsc.dat");
  ::chmod("topsc.dat", 0666);
  testing_support::give_to_plain_user(folder.path());
  ::chmod(folder.path().c_str(), 0555);
  const std::optional<std::string> said = testing_support::run_as_plain_user([] {
    std::string lines;
    {
      console::ScriptedConsole con;
      con.type(" ");
      const RunOutcome outcome = con.run([] { prepare_score_file(); });
      if (outcome.kind != RunOutcome::Kind::returned || con.presented().empty()) {
        return std::string("no notice");
      }
      for (int row = 1; row <= console::Screen::rows; ++row) {
        std::string text = con.presented().back().row_text(row);
        text.erase(text.find_last_not_of(' ') + 1);
        lines += text + " ";
      }
    }
    console::ScriptedConsole con;
    const UnsavedResult result = settle_a_film_not_saved(con);
    return lines + "\n" +
           (result.failure ? console::failure_message(*result.failure) : std::string("saved"));
  });
  ::chmod(folder.path().c_str(), 0755);
  ASSERT_TRUE(said.has_value());
  const std::string expected = "write " + (folder.path() / "TOPSC.dat").string() +
                               ": no new file can be made in its folder " + folder.path().string() +
                               ": " + std::strerror(EACCES);
  const std::size_t cut = said->find('\n');
  ASSERT_NE(cut, std::string::npos) << *said;
  std::string notice = said->substr(0, cut);
  // The notice's rows joined: its words may have been cut at any space, or a long path hard.
  notice.erase(std::remove(notice.begin(), notice.end(), ' '), notice.end());
  std::string expected_notice = "Scores will not be kept: " + expected;
  expected_notice.erase(std::remove(expected_notice.begin(), expected_notice.end(), ' '),
                        expected_notice.end());
  EXPECT_NE(notice.find(expected_notice), std::string::npos) << *said;
  EXPECT_EQ(said->substr(cut + 1), expected);
  EXPECT_EQ(read_file("topsc.dat"), before);
  const auto files = std::distance(std::filesystem::directory_iterator(folder.path()),
                                   std::filesystem::directory_iterator());
  EXPECT_EQ(files, 5) << "the data files and the score file, no other";
}

// Sets a file-size limit for as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

 private:
  rlimit previous_{};
};

// A save that cannot be written whole (here past a file-size limit, which would otherwise kill
// the game with SIGXFSZ) is shown with one line naming the score file and its folder, the game
// goes on with the result marked as not kept, the run is to end with that failure, and the old
// file and nothing else is left.
TEST(ScoreFile, FailedRewriteLeavesTheOldFileAndNamesIt) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  const std::string before = read_file("topsc.dat");
  UnsavedResult result;
  ScoreBoard board;
  {
    const FileSizeLimit limit(200);
    result = settle_a_film_not_saved(con, board);
  }
  ASSERT_EQ(result.outcome.kind, RunOutcome::Kind::returned) << con.dump();
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->operation, "write");
  EXPECT_EQ(result.failure->file, (folder.path() / "TOPSC.dat").string())
      << "the score file in its folder, not the temporary file";
  EXPECT_EQ(result.failure->reason, std::strerror(EFBIG));
  EXPECT_NE(result.told.find(std::strerror(EFBIG)), std::string::npos) << result.told;
  EXPECT_EQ(read_file("topsc.dat"), before);
  EXPECT_EQ(folder.file_names(), with_lock_file({"topsc.dat"})) << "no temporary left";
  // The tables in memory have the film, each of its entries among those not kept.
  ASSERT_EQ(board.not_kept.size(), 2u);
  EXPECT_EQ(board.score_tables[1][1].title, "SPACE WARS");
  EXPECT_EQ(board.score_tables[2][1].title, "SPACE WARS");
  EXPECT_EQ(board.not_kept[0].placed_initials, "ABC");
}

// A damaged file is found before the first game, with the message of a damaged file at the end
// of a game; quitting at the choice ends the program with it and the way to start afresh.
TEST(ScoreFile, DamagedFileIsReportedAtStartUp) {
  game_test::DataFolder folder;
  console::ScriptedConsole con;
  reset_to_defaults(con);
  std::vector<std::string> lines = crlf_lines(read_file("topsc.dat"));
  lines.resize(40);
  std::string content;
  for (const std::string& line : lines) {
    content += line + "\r\n";
  }
  write_file("topsc.dat", content);
  con.type(std::string(5, '\r') + "xq");  // only K and Q answer
  const RunOutcome outcome = con.run([] { run_game(); });
  ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended) << con.dump();
  ASSERT_FALSE(con.presented().empty());
  const console::Screen& choice = con.presented().back();
  EXPECT_TRUE(testing_support::shows(choice, "THE SCORE FILE IS DAMAGED:")) << con.dump();
  EXPECT_TRUE(testing_support::shows(choice, "Q)UIT"));
  ASSERT_TRUE(outcome.failure.has_value());
  const std::string message = console::failure_message(*outcome.failure);
  EXPECT_EQ(outcome.failure->file, (folder.path() / "TOPSC.dat").string());
  EXPECT_NE(message.find("short score file: it ends after 40 of its 61 items"), std::string::npos)
      << message;
  EXPECT_NE(message.find("move the file away to start afresh"), std::string::npos) << message;
  for (const console::Screen& frame : con.presented()) {
    EXPECT_FALSE(testing_support::shows(frame, "M O V I E")) << "no title, no game";
  }
  EXPECT_EQ(read_file("topsc.dat"), content);
}

// Neither a file that never ends nor one far larger than any score file is read into memory.
TEST(ScoreFile, EndlessOrHugeFileIsRefused) {
  for (const char* kind : {"device", "huge"}) {
    SCOPED_TRACE(kind);
    ScratchFolder folder;
    console::ScriptedConsole con;
    if (std::string(kind) == "device") {
      std::filesystem::create_symlink("/dev/zero", "TOPSC.dat");
    } else {
      write_file("TOPSC.dat", std::string(3 * 1024 * 1024, 'x'));
    }
    ScoreBoard board;
    const RunOutcome outcome = run(con, [&] { load_score_file(board); });
    ASSERT_EQ(outcome.kind, RunOutcome::Kind::ended);
    ASSERT_TRUE(outcome.failure.has_value());
    EXPECT_NE(outcome.failure->file.find("TOPSC.dat"), std::string::npos);
    EXPECT_NE(console::failure_message(*outcome.failure).find("start afresh"), std::string::npos);
  }
}

// A score file the player may not write (read-only, or another user's) is not replaced, though
// its folder would let a rename through: the save fails naming TOPSC.dat, and the file stays as
// it was, without a lock file made for a save that could not be. One the player may not even
// read is not taken for missing either. The game runs as a player without privileges, who owns
// the folder.
TEST(ScoreFile, AProtectedFileIsLeftAsItWas) {
  struct Case {
    const char* what;
    mode_t mode;
    bool the_players_own;
  };
  const Case cases[] = {
      {"read-only", 0444, true},
      {"another user's", 0644, false},
      {"unreadable", 0000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.the_players_own && !testing_support::running_as_superuser()) {
      continue;  // only the superuser can give a file to someone else
    }
    ScratchFolder folder;
    {
      console::ScriptedConsole con;
      reset_to_defaults(con);
    }
    ::unlink("TOPSC.lock");
    const std::string before = read_file("topsc.dat");
    ::chmod("topsc.dat", c.mode);
    testing_support::give_to_plain_user(folder.path());
    if (c.the_players_own) {
      testing_support::give_to_plain_user(folder.path() / "topsc.dat");
    }
    const std::optional<std::string> said = testing_support::run_as_plain_user([] {
      console::ScriptedConsole con;
      const UnsavedResult result = settle_a_film_not_saved(con);
      if (result.outcome.kind != RunOutcome::Kind::returned) {
        return std::string("ended");
      }
      return result.failure ? console::failure_message(*result.failure) : std::string("saved");
    });
    ASSERT_TRUE(said.has_value());
    const std::string expected =
        "open " + (folder.path() / "TOPSC.dat").string() + ": " + std::strerror(EACCES);
    EXPECT_EQ(said->substr(0, expected.size()), expected);
    ::chmod("topsc.dat", 0644);
    EXPECT_EQ(read_file("topsc.dat"), before);
    EXPECT_EQ(folder.file_names(), std::vector<std::string>{"topsc.dat"});
  }
}

// A score file that cannot be read, here a link that leads to itself, is reported with the
// system's reason at start-up and at a game's end, and never taken for a missing one that the
// first save would then replace.
TEST(ScoreFile, AFileThatCannotBeReadIsReportedNotTakenForMissing) {
  game_test::DataFolder folder;
  std::filesystem::create_symlink("TOPSC.dat", "TOPSC.dat");
  const std::string path = (folder.path() / "TOPSC.dat").string();
  for (const char* when : {"start-up", "game end"}) {
    SCOPED_TRACE(when);
    console::ScriptedConsole con;
    con.type(std::string(60, '\r'));
    // At start-up the program ends; at a game's end the result is not kept.
    const bool at_start = std::string(when) == "start-up";
    const RunOutcome outcome =
        at_start ? con.run([] { run_game(); }) : settle_a_film_not_saved(con).outcome;
    ASSERT_EQ(outcome.kind, at_start ? RunOutcome::Kind::ended : RunOutcome::Kind::returned)
        << con.dump();
    const std::optional<console::Failure> failure =
        at_start ? outcome.failure : console::closing_words().failure;
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(outcome.status, at_start ? 1 : 0);
    EXPECT_EQ(failure->file, path);
    EXPECT_EQ(failure->reason.rfind(std::strerror(ELOOP), 0), 0u) << failure->reason;
    EXPECT_TRUE(std::filesystem::is_symlink("TOPSC.dat"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "TOPSC.lock")) << "no save was begun";
  }
}

// A process id that no process has any more.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  ::waitpid(child, nullptr, 0);
  return child;
}

// A save killed before its rename leaves its temporary file behind: the next save, and a
// reset, remove it (whatever the case of the name it was written for), and leave the file of a
// game that is saving at that moment.
TEST(ScoreFile, ASaveRemovesWhatKilledSavesLeft) {
  for (const char* action : {"save", "reset"}) {
    SCOPED_TRACE(action);
    ScratchFolder folder;
    const std::string gone = std::to_string(ended_process());
    const pid_t saving_game = ::fork();
    if (saving_game == 0) {
      ::pause();
      ::_exit(0);
    }
    const std::string saving = ".TOPSC.dat." + std::to_string(saving_game) + "-1.new";
    for (const std::string& name :
         {".TOPSC.dat." + gone + "-1.new", ".topsc.dat." + gone + "-2.new", saving}) {
      write_file(name, "half a score file\r\n");
    }
    console::ScriptedConsole con;
    if (std::string(action) == "save") {
      play_a_winning_film(con, "SPACE WARS");
    } else {
      reset_to_defaults(con);
    }
    ::kill(saving_game, SIGKILL);
    ::waitpid(saving_game, nullptr, 0);
    const std::string score_file = std::string(action) == "save" ? "TOPSC.dat" : "topsc.dat";
    std::vector<std::string> expected = with_lock_file({score_file, saving});
    EXPECT_EQ(folder.file_names(), expected);
  }
}

}  // namespace
}  // namespace game
