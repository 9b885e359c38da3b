// Two games that end at the same moment in one folder: both results must be in the score file,
// every time. Each game is a process of its own, released at once by the test so that their
// loads and saves overlap.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

using ending_tests::crlf_lines;
using ending_tests::read_file;
using ending_tests::ScratchFolder;

struct Film {
  const char* title;
  float cost;
  float gross;
};

// Plays the end of one game in a child process once the start signal arrives; the child's
// status is 0 when the game went on normally after saving.
pid_t start_game_end(const Film& film, int start_signal) {
  const pid_t child = ::fork();
  if (child != 0) {
    return child;
  }
  char go = 0;
  if (::read(start_signal, &go, 1) != 1) {
    ::_exit(3);
  }
  console::ScriptedConsole con;
  GameState game;
  game.script_lines[1] = film.title;
  game.total_cost = film.cost;
  game.total_gross = film.gross;
  ScoreBoard board;
  con.type(" abc\r");
  const console::RunOutcome outcome = con.run([&] {
    console::set_width(40);
    settle_accounts(game, board);
  });
  ::_exit(outcome.kind == console::RunOutcome::Kind::returned ? 0 : 1);
}

int exit_status(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Plays the ends of two games in processes of their own, released at one moment, and waits
// for both.
void end_two_games_together(const Film& first, const Film& second) {
  int start_pipe[2];
  ASSERT_EQ(::pipe(start_pipe), 0);
  const pid_t a = start_game_end(first, start_pipe[0]);
  const pid_t b = start_game_end(second, start_pipe[0]);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ::close(start_pipe[0]);
  ASSERT_EQ(::write(start_pipe[1], "go", 2), 2);
  ::close(start_pipe[1]);
  EXPECT_EQ(exit_status(a), 0);
  EXPECT_EQ(exit_status(b), 0);
}

// The titles of one table in the file, rank 1 first.
std::vector<std::string> titles_of_table(const std::vector<std::string>& lines, int table) {
  std::vector<std::string> titles;
  for (int rank = 1; rank <= score_rank_count; ++rank) {
    titles.push_back(
        lines[static_cast<std::size_t>(((table - 1) * score_rank_count + rank - 1) * 3)]);
  }
  return titles;
}

TEST(ScoreFileConcurrency, TwoGamesSavingTogetherBothKeepTheirEntries) {
  const Film first{"SPACE WARS", 20000, 41000};
  const Film second{"DEMON DUSTERS", 20000, 40000};
  constexpr int rounds = 12;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder folder;
    // From round 2 on a file is there already, so that both games also read one.
    if (round % 2 == 0) {
      console::ScriptedConsole con;
      ScoreBoard board;
      con.type("y");
      ASSERT_EQ(con.run([&] { reset_scores_dialogue(board); }).kind,
                console::RunOutcome::Kind::returned);
    }
    end_two_games_together(first, second);

    const std::string name = round % 2 == 0 ? "topsc.dat" : "TOPSC.dat";
    const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / name));
    ASSERT_EQ(lines.size(), 61u);
    // Both films made a profit above every default one and grossed more than every default
    // revenue: each table holds both, the larger first, whichever game saved first.
    for (int table : {1, 2}) {
      const std::vector<std::string> titles = titles_of_table(lines, table);
      EXPECT_EQ(titles[0], first.title) << "table " << table;
      EXPECT_EQ(titles[1], second.title) << "table " << table;
      EXPECT_EQ(titles[2], "E.T.") << "table " << table;
    }
    console::ScriptedConsole con;
    ScoreBoard board;
    ASSERT_EQ(con.run([&] { load_score_file(board); }).kind, console::RunOutcome::Kind::returned);
    EXPECT_FALSE(board.check_failed) << "the file passes its check";
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string file = entry.path().filename().string();
      EXPECT_TRUE(file == name || file == "TOPSC.lock") << "left behind: " << file;
    }
  }
}

// The initials of one table in the file, rank 1 first.
std::vector<std::string> initials_of_table(const std::vector<std::string>& lines, int table) {
  std::vector<std::string> initials;
  for (int rank = 1; rank <= score_rank_count; ++rank) {
    initials.push_back(
        lines[static_cast<std::size_t>(((table - 1) * score_rank_count + rank - 1) * 3 + 1)]);
  }
  return initials;
}

// Two films of one title by one player's initials, both read the tables before either saved:
// the second to save works out its repeat marker against the file as the first left it, so the
// two entries stay told apart, ABC and ABCA, in the file and on the second game's end menu.
TEST(ScoreFileConcurrency, TwoGamesOfOneTitleAndInitialsGetMarkersOfTheirOwn) {
  ScratchFolder folder;
  console::ScriptedConsole con;
  GameState first;
  first.script_lines[1] = "SPACE WARS";
  GameState second = first;
  ScoreBoard first_board;
  ScoreBoard second_board;
  ScoreRound first_round;
  ScoreRound second_round;
  con.type("abc\rabc\r");
  ASSERT_EQ(con.run([&] {
                 console::set_width(40);
                 load_score_file(first_board);
                 load_score_file(second_board);
                 insert_score(first, first_board, first_round, greatest_revenues, 41000);
                 insert_score(second, second_board, second_round, greatest_revenues, 40000);
                 save_score_file(first_board);
                 save_score_file(second_board);
               })
                .kind,
            console::RunOutcome::Kind::returned);
  const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / "TOPSC.dat"));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(titles_of_table(lines, greatest_revenues)[0], "SPACE WARS");
  EXPECT_EQ(titles_of_table(lines, greatest_revenues)[1], "SPACE WARS");
  EXPECT_EQ(initials_of_table(lines, greatest_revenues)[0], "ABC");
  EXPECT_EQ(initials_of_table(lines, greatest_revenues)[1], "ABCA");
  EXPECT_EQ(second_board.score_tables[greatest_revenues][2].initials, "ABCA");
}

// The same with two games in processes of their own that end at one moment, whichever saves
// first: one entry is ABC and the other ABCA.
TEST(ScoreFileConcurrency, TwoGamesOfOneTitleAndInitialsSavingTogether) {
  const Film first{"SPACE WARS", 20000, 41000};
  const Film second{"SPACE WARS", 20000, 40000};
  constexpr int rounds = 6;
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder folder;
    end_two_games_together(first, second);
    const std::vector<std::string> lines = crlf_lines(read_file(folder.path() / "TOPSC.dat"));
    ASSERT_EQ(lines.size(), 61u);
    std::vector<std::string> initials = initials_of_table(lines, greatest_revenues);
    initials.resize(2);
    std::sort(initials.begin(), initials.end());
    EXPECT_EQ(initials, (std::vector<std::string>{"ABC", "ABCA"}));
  }
}

// A game that finds another one saving waits for it, and after a second says so on the bottom
// row; then it saves its entry into the file as the other left it.
TEST(ScoreFileConcurrency, AGameThatMustWaitSaysSo) {
  ScratchFolder folder;
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    console::FileLock lock("TOPSC.lock");
    lock.take();
    [[maybe_unused]] const ssize_t said = ::write(held[1], "h", 1);
    ::sleep(2);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  console::ScriptedConsole con;
  GameState game;
  game.script_lines[1] = "SPACE WARS";
  game.total_cost = 20000;
  game.total_gross = 41000;
  ScoreBoard board;
  con.type(" abc\r");
  const console::RunOutcome outcome = con.run([&] {
    console::set_width(40);
    settle_accounts(game, board);
  });
  EXPECT_EQ(exit_status(other), 0);
  ASSERT_EQ(outcome.kind, console::RunOutcome::Kind::returned);
  bool notice_seen = false;
  for (const console::Screen& frame : con.presented()) {
    notice_seen = notice_seen || frame.row_text(25).rfind("WAITING FOR THE SCORE FILE...", 0) == 0;
  }
  EXPECT_TRUE(notice_seen);
  EXPECT_GE(con.elapsed_seconds(), 1.0) << "a second of patience first";
  EXPECT_EQ(titles_of_table(crlf_lines(read_file(folder.path() / "TOPSC.dat")), 2)[0],
            "SPACE WARS");
  ::close(held[0]);
  ::close(held[1]);
}

}  // namespace
}  // namespace game
