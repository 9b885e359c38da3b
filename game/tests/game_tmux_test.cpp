// The road a player walks, on a real terminal in tmux: the title, the script offers, the
// casting call, the budget, the sneak preview and the reviews of a replayed game. What the
// screen must show is worked out first by replaying the same seed in-process.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "console/scripted/scripted_console.h"
#include "console/testing/tmux_session.h"
#include "game/casting.h"
#include "game/driver.h"
#include "game/offers.h"
#include "game/phases.h"
#include "game_test_support.h"

namespace {

using testing_tmux::SessionOptions;
using testing_tmux::TmuxSession;

constexpr const char* replay_seed = "2718";

// The game as the seed has it: the offers, the candidates with their pay, and for each role
// the first candidate it accepts.
struct ExpectedGame {
  game::GameState game;
  std::array<int, 4> picks{};
};

ExpectedGame replay_in_process() {
  ::setenv("ZARNO_SEED", replay_seed, 1);
  ExpectedGame expected;
  console::ScriptedConsole con;
  con.type("2");
  con.run([&] {
    game::start_new_game(expected.game, 0);
    game::offer_scripts(expected.game);
    game::show_casting_header(expected.game);
    game::draw_candidates(expected.game);
    game::show_candidate_list(expected.game);
  });
  ::unsetenv("ZARNO_SEED");
  const game::GameState& g = expected.game;
  for (std::size_t role = 1; role <= 3; ++role) {
    for (int i = 1; i <= 12; ++i) {
      const std::size_t c = static_cast<std::size_t>(i);
      const bool taken = i == expected.picks[1] || i == expected.picks[2];
      const float sex = g.role_traits[role][1];
      if (!taken && (sex == 5 || g.candidate_traits[c][1] == sex)) {
        expected.picks[role] = i;
        break;
      }
    }
  }
  return expected;
}

// The replayed game's folder and what the seed has in store, for the tests that play it in tmux.
class ReplayedGameOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_tmux::tmux_available())
      GTEST_SKIP() << "tmux is not installed";
    expected = replay_in_process();
    ASSERT_NE(expected.picks[3], 0);
  }

  game_test::DataFolder folder;
  ExpectedGame expected;
};

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST_F(ReplayedGameOnTerminal, FromTheTitleToTheReviewsOfAReplayedGame) {
  const game::GameState& g = expected.game;

  SessionOptions options;
  options.columns = 40;
  options.rows = 25;
  options.working_directory = folder.path().string();
  options.env["ZARNO_SEED"] = replay_seed;
  TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);

  ASSERT_TRUE(session.wait_for_text("Do you need instructions(Y/N)?")) << session.screen_text();
  EXPECT_NE(session.screen_text().find("M O V I E    Z A R N O"), std::string::npos);
  // The cursor shows only where a line is typed, never at a single-key wait.
  EXPECT_TRUE(testing_tmux::wait_until([&] { return !session.cursor_visible(); }))
      << "hidden at the instructions question";
  session.send_text("x");  // not an answer: nothing happens
  session.send_text("n");

  ASSERT_TRUE(session.wait_for_text("Which do you want to produce(1 - 3)?"))
      << session.screen_text();
  const std::vector<std::string> offers = session.screen();
  EXPECT_EQ(trimmed(offers[22]), "You have been sent three scripts.");
  for (std::size_t o = 1; o <= 3; ++o) {
    EXPECT_EQ(trimmed(offers[7 * (o - 1) + 1]),
              " " + std::to_string(o) + ")  " + g.offer_lines[o][1])
        << session.screen_text();
    EXPECT_EQ(trimmed(offers[7 * (o - 1) + 4]), trimmed("*Roles==> " + g.offer_lines[o][4]));
  }
  EXPECT_FALSE(session.cursor_visible()) << "hidden at the offers";
  session.send_text("2");

  ASSERT_TRUE(session.wait_for_text("Who will you cast as the")) << session.screen_text();
  EXPECT_TRUE(testing_tmux::wait_until([&] {
    return session.cursor_visible() && session.cursor_row() == 17 &&
           session.cursor_col() == static_cast<int>(g.script_lines[4].size()) + 2;
  })) << "shown after the role name, where the answer is typed";
  const std::vector<std::string> list = session.screen();
  EXPECT_EQ(trimmed(list[0]), "     NAME                        PAY");
  for (std::size_t i = 1; i <= 12; ++i) {
    std::string digits = game::money_digits(g.candidate_pay[i]);
    if (digits.size() < 4) {
      digits = "  " + digits;
    }
    EXPECT_EQ(list[i + 1].substr(6, g.candidate_names[i].size()), g.candidate_names[i]);
    EXPECT_EQ(trimmed(list[i + 1].substr(29)), "$" + digits + ",000");
  }
  EXPECT_EQ(trimmed(list[16]), trimmed(g.script_lines[4]));

  // Role 3's line is held only briefly before the budget screen (the whole-game test finds it
  // in what was sent to the terminal): roles 1 and 2 are checked here.
  float salaries = 0;
  for (std::size_t role = 1; role <= 3; ++role) {
    const std::size_t pick = static_cast<std::size_t>(expected.picks[role]);
    salaries += g.candidate_pay[pick];
    session.send_text(std::to_string(pick));
    session.send_keys("Enter");
    if (role < 3) {
      const std::string line = game::cast_line(g.script_lines[3 + role], g.candidate_names[pick]);
      ASSERT_TRUE(session.wait_for_text(line.substr(0, 40))) << session.screen_text();
      ASSERT_TRUE(session.wait_for_text("Who will you cast as the")) << session.screen_text();
    }
  }

  ASSERT_TRUE(session.wait_for_text("How much do you want to spend on:")) << session.screen_text();
  EXPECT_TRUE(testing_tmux::wait_until([&] { return session.cursor_visible(); }))
      << "shown at the budget";
  EXPECT_NE(session.screen_text().find("Total cost of salaries: $" + game::money_digits(salaries) +
                                       ",000"),
            std::string::npos)
      << session.screen_text();
  EXPECT_NE(session.screen_text().find("production(" + game::money_digits(g.budget_min) +
                                       ",000-30,000,000)"),
            std::string::npos);
  session.send_text("250000");  // too short: asked again
  session.send_keys("Enter");
  session.send_text("30,000,000");
  session.send_keys("Enter");

  ASSERT_TRUE(session.wait_for_text("TOTAL COST = $")) << session.screen_text();
  ASSERT_TRUE(session.wait_for_text(" HIT ANY KEY TO CONTINUE")) << session.screen_text();
  EXPECT_TRUE(testing_tmux::wait_until([&] { return !session.cursor_visible(); }))
      << "hidden again once the budget is typed";
  EXPECT_EQ(trimmed(session.screen()[4]), "$30,000,000") << session.screen_text();
  session.send_keys("Enter");

  ASSERT_TRUE(session.wait_for_text("Major Studio Sneak Preview")) << session.screen_text();
  // The rating is drawn last: until it shows, tmux may hold the screen half drawn.
  ASSERT_TRUE(session.wait_for_text("Rated ")) << session.screen_text();
  const std::string preview = session.screen_text();
  EXPECT_NE(preview.find("starring"), std::string::npos);
  EXPECT_NE(preview.find(g.script_title()), std::string::npos);
  EXPECT_NE(preview.find("Rated "), std::string::npos);
  for (std::size_t role = 1; role <= 3; ++role) {
    const std::string& star = g.candidate_names[static_cast<std::size_t>(expected.picks[role])];
    EXPECT_NE(preview.find(star.substr(0, 10)), std::string::npos) << star << "\n" << preview;
  }
  session.send_keys("Escape");

  ASSERT_TRUE(session.wait_for_text("THE REVIEWS ARE IN...")) << session.screen_text();
  ASSERT_TRUE(session.wait_for_text("HIT ANY KEY TO RELEASE THE MOVIE")) << session.screen_text();
  const std::vector<std::string> reviews = session.screen();
  EXPECT_EQ(reviews[2].substr(0, 13), "THE NY TIMES ");
  EXPECT_EQ(reviews[18].substr(0, 9), "LA TIMES ");
  for (std::size_t row = 2; row <= 18; row += 2) {
    const std::string verdicts = reviews[row];
    EXPECT_TRUE(verdicts.find("LOVED IT!") != std::string::npos ||
                verdicts.find("LIKED IT.") != std::string::npos ||
                verdicts.find("DIDN'T LIKE IT.") != std::string::npos ||
                verdicts.find("HATED IT!") != std::string::npos)
        << verdicts;
  }
  EXPECT_FALSE(session.program_exited());
}

// The seed given as a word of the command line plays the same game as the setting.
TEST_F(ReplayedGameOnTerminal, TheSeedWordPlaysTheGameOfThatSeed) {
  const game::GameState& g = expected.game;
  SessionOptions options;
  options.columns = 40;
  options.rows = 25;
  options.working_directory = folder.path().string();
  TmuxSession session({std::string(RUN_DIR) + "/zarno", "--seed", replay_seed}, options);
  ASSERT_TRUE(session.wait_for_text("Do you need instructions(Y/N)?")) << session.screen_text();
  session.send_text("n");
  ASSERT_TRUE(session.wait_for_text("Which do you want to produce(1 - 3)?"))
      << session.screen_text();
  const std::vector<std::string> offers = session.screen();
  for (std::size_t o = 1; o <= 3; ++o) {
    EXPECT_EQ(trimmed(offers[7 * (o - 1) + 1]),
              " " + std::to_string(o) + ")  " + g.offer_lines[o][1])
        << session.screen_text();
  }
}

// The row the cursor stands on, as tmux shows it, without the margins of a wider window.
std::string cursor_row_text(const TmuxSession& session) {
  const std::vector<std::string> rows = session.screen();
  const auto row = static_cast<std::size_t>(session.cursor_row() - 1);
  std::string text = row < rows.size() ? trimmed(rows[row]) : std::string();
  return text.erase(0, text.find_first_not_of(' '));
}

// The window a terminal opens with, and tmux's status line taking a row of 25: every prompt is in
// sight when it is asked, and a typed answer's cursor stands on its prompt.
TEST_F(ReplayedGameOnTerminal, InTwentyFourRowsEachPromptIsInSightFromTheTitleToTheBudget) {
  const game::GameState& g = expected.game;
  for (const int columns : {40, 80}) {
    SCOPED_TRACE(std::to_string(columns) + " x 24");
    SessionOptions options;
    options.columns = columns;
    options.rows = 24;
    options.working_directory = folder.path().string();
    options.env["ZARNO_SEED"] = replay_seed;
    TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);

    ASSERT_TRUE(session.wait_for_text("Do you need instructions(Y/N)?")) << session.screen_text();
    EXPECT_NE(session.screen_text().find("M O V I E    Z A R N O"), std::string::npos);
    EXPECT_EQ(session.screen_text().find("This window has"), std::string::npos);
    session.send_text("n");

    ASSERT_TRUE(session.wait_for_text("Which do you want to produce(1 - 3)?"))
        << session.screen_text();
    const std::string offers = session.screen_text();
    EXPECT_NE(offers.find("You have been sent three scripts."), std::string::npos) << offers;
    for (std::size_t o = 1; o <= 3; ++o) {
      EXPECT_NE(offers.find(" " + std::to_string(o) + ")  " + g.offer_lines[o][1]),
                std::string::npos)
          << offers;
    }
    session.send_text("2");

    for (std::size_t role = 1; role <= 3; ++role) {
      const std::string prompt = trimmed(g.script_lines[3 + role]);
      ASSERT_TRUE(testing_tmux::wait_until([&] {
        return session.cursor_visible() && cursor_row_text(session) == prompt;
      })) << "role "
          << role << ": " << prompt << "\n"
          << session.screen_text();
      EXPECT_NE(session.screen_text().find("NAME                        PAY"), std::string::npos);
      session.send_text(std::to_string(expected.picks[role]));
      session.send_keys("Enter");
    }

    ASSERT_TRUE(session.wait_for_text("How much do you want to spend on:"))
        << session.screen_text();
    // The answer is typed on the row under its question.
    EXPECT_TRUE(testing_tmux::wait_until([&] {
      const std::vector<std::string> rows = session.screen();
      const auto above = static_cast<std::size_t>(session.cursor_row() - 2);
      return session.cursor_visible() && above < rows.size() &&
             rows[above].find("production(") != std::string::npos;
    })) << session.screen_text();
    EXPECT_NE(session.screen_text().find("Total cost of salaries: $"), std::string::npos)
        << session.screen_text();
    EXPECT_FALSE(session.program_exited());
  }
}

// A whole game, as a player in a small window sees it: each screen taken once it holds still,
// answered by the prompt it shows, until the end menu. Counted: the screens, and those with a
// mark that rows with text are left out beyond the picture.
struct SmallWindowGame {
  int screens = 0;
  int marked = 0;
  bool reached_end_menu = false;
};

std::vector<std::string> next_still_screen(const TmuxSession& session,
                                           const std::vector<std::string>& last) {
  std::vector<std::string> rows;
  int agreeing = 0;
  testing_tmux::wait_until(
      [&] {
        std::vector<std::string> now = session.screen();
        agreeing = now == rows ? agreeing + 1 : 1;
        rows = std::move(now);
        return agreeing >= 3 && rows != last;
      },
      60);
  return rows;
}

bool shows(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos)
      return true;
  }
  return false;
}

SmallWindowGame play_whole_game(const ExpectedGame& expected, const game_test::DataFolder& folder,
                                int columns, int rows) {
  SessionOptions options;
  options.columns = columns;
  options.rows = rows;
  options.working_directory = folder.path().string();
  options.env["ZARNO_SEED"] = replay_seed;
  options.env["LC_ALL"] = "C.UTF-8";
  TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);
  SmallWindowGame game;
  std::vector<std::string> screen;
  std::array<bool, 4> cast{};
  // An answer is typed once, and the next screen taken only when its prompt has gone or, where
  // the prompt stays in sight, when what follows the answer shows.
  const auto answer = [&](const std::string& prompt, const std::string& keys,
                          const std::string& what_follows = {}) {
    session.send_text(keys);
    session.send_keys("Enter");
    EXPECT_TRUE(testing_tmux::wait_until([&] {
      const std::vector<std::string> now = session.screen();
      return !shows(now, prompt) || (!what_follows.empty() && shows(now, what_follows));
    })) << prompt
        << "\n"
        << session.screen_text();
  };
  // After a key that any screen takes, the next must differ; after an answer, whose prompt has
  // gone already, it may be the same (the next role asked where the last one was).
  bool any_key_pressed = false;
  for (int step = 0; step < 200 && !game.reached_end_menu; ++step) {
    const std::vector<std::string> shown =
        next_still_screen(session, any_key_pressed ? screen : std::vector<std::string>{});
    if (any_key_pressed && shown == screen) {
      ADD_FAILURE() << "the game stopped at\n" << session.screen_text();
      break;
    }
    screen = shown;
    any_key_pressed = false;
    ++game.screens;
    game.marked += shows(screen, "\u25b2") || shows(screen, "\u25bc") ? 1 : 0;
    EXPECT_FALSE(shows(screen, "This window has")) << session.screen_text();
    if (shows(screen, "P)LAY AGAIN")) {
      game.reached_end_menu = true;
    } else if (shows(screen, "Do you need instructions(Y/N)?")) {
      session.send_text("n");
      testing_tmux::wait_until(
          [&] { return !shows(session.screen(), "Do you need instructions(Y/N)?"); });
    } else if (shows(screen, "Which do you want to produce(1 - 3)?")) {
      EXPECT_TRUE(shows(screen, " 1)  ") && shows(screen, " 2)  ") && shows(screen, " 3)  "))
          << "every offer in sight\n"
          << session.screen_text();
      session.send_text("2");
      testing_tmux::wait_until(
          [&] { return !shows(session.screen(), "Which do you want to produce(1 - 3)?"); });
    } else if (shows(screen, "Who will you cast as the")) {
      // The last role's answer may still be on the screen before the costs replace it.
      if (cast[1] && cast[2] && cast[3]) {
        testing_tmux::wait_until([&] { return session.screen() != screen; });
        continue;
      }
      // A line is typed here: once the cursor stands after a role's name, never a stray key.
      std::size_t role = 0;
      testing_tmux::wait_until([&] {
        for (std::size_t r = 1; r <= 3; ++r) {
          if (!cast[r] && session.cursor_visible() &&
              cursor_row_text(session) == trimmed(expected.game.script_lines[3 + r]))
            role = r;
        }
        return role != 0;
      });
      if (role == 0) {
        ADD_FAILURE() << "no role asked for\n" << session.screen_text();
        break;
      }
      cast[role] = true;
      session.send_text(std::to_string(expected.picks[role]));
      session.send_keys("Enter");
      const std::string asked = trimmed(expected.game.script_lines[3 + role]);
      testing_tmux::wait_until([&] { return cursor_row_text(session) != asked; });
    } else if (shows(screen, "How much do you want to spend on:") &&
               !shows(screen, "TOTAL COST =")) {
      EXPECT_TRUE(testing_tmux::wait_until([&] { return session.cursor_visible(); }));
      answer("How much do you want to spend on:", "30,000,000", "TOTAL COST =");
    } else if (shows(screen, "ENTER YOUR INITIALS")) {
      answer("ENTER YOUR INITIALS", "abc");
    } else {
      session.send_text(" ");
      any_key_pressed = true;
    }
  }
  EXPECT_FALSE(session.program_exited());
  return game;
}

// The windows a user opens the game in: tmux's pane of 80 x 23 in a terminal of 80 x 24, and the
// fewest rows it takes, 40 x 20 (kitty's window of 71 x 20 shows the 40 columns alike). The whole
// game plays to the end menu, and the figures say how many screens had rows with text out of
// sight.
TEST_F(ReplayedGameOnTerminal, AWholeGamePlaysInTwentyThreeAndInTwentyRows) {
  for (const auto& [columns, rows] : {std::pair{80, 23}, std::pair{40, 20}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    const SmallWindowGame game = play_whole_game(expected, folder, columns, rows);
    std::cout << "A whole game at " << columns << " x " << rows << " in tmux: " << game.marked
              << " of " << game.screens << " screens leave out a row with text\n";
    EXPECT_TRUE(game.reached_end_menu);
    if (rows >= 23) {
      EXPECT_EQ(game.marked, 0);
    }
  }
}

}  // namespace

namespace {

// A score file damaged with terminal escapes: the screen that offers to keep it aside names the
// item with its bytes escaped, and so does the line the game ends with when the player quits
// there, so the terminal keeps its screen, cursor and title.
TEST(GameOnTerminal, RawBytesOfADamagedScoreFileNeverReachTheTerminal) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  game_test::DataFolder folder;
  std::string damaged = "E.T.\r\nQLX\r\n\x1b[?1049h\x1b]2;owned\x07\x1b[?25l\r\n";
  for (int line = 4; line <= 61; ++line) {
    damaged += "1\r\n";
  }
  folder.replace("TOPSC.dat", damaged);
  SessionOptions options;
  options.columns = 80;
  options.rows = 25;
  options.working_directory = folder.path().string();
  TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);
  ASSERT_TRUE(session.wait_for_text("THE SCORE FILE IS DAMAGED:")) << session.screen_text();
  ASSERT_TRUE(session.wait_for_text("Q)UIT")) << session.screen_text();
  EXPECT_NE(session.screen_text().find("\\x1b[?1049h"), std::string::npos) << session.screen_text();
  EXPECT_NE(session.pane_format("#{pane_title}"), "owned");
  session.send_text("q");
  ASSERT_TRUE(session.wait_for_exit()) << session.screen_text();
  EXPECT_EQ(session.exit_status(), 1);
  ASSERT_TRUE(session.wait_for_text("\\x1b[?1049h\\x1b]2;owned\\x07\\x1b[?25l"))
      << session.screen_text();
  EXPECT_NE(session.screen_text().find("TOPSC.dat"), std::string::npos);
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_NE(session.pane_format("#{pane_title}"), "owned");
  EXPECT_EQ(folder.contents("TOPSC.dat"), damaged) << "quitting leaves the file as it was";
}

// A damaged score file, kept aside at the player's word: it goes under a dated name beside the
// first tables, the game goes on to its title, and a second start finds nothing wrong.
TEST(GameOnTerminal, ADamagedScoreFileIsKeptAsideForTheFirstTables) {
  if (!testing_tmux::tmux_available()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  game_test::DataFolder folder;
  const std::string damaged = "E.T.\r\nQLX\r\nlots\r\n";
  folder.replace("TOPSC.dat", damaged);
  SessionOptions options;
  options.columns = 40;
  options.rows = 25;
  options.working_directory = folder.path().string();
  {
    TmuxSession session({std::string(RUN_DIR) + "/zarno"}, options);
    ASSERT_TRUE(session.wait_for_text("THE SCORE FILE IS DAMAGED:")) << session.screen_text();
    ASSERT_TRUE(session.wait_for_text("Q)UIT")) << session.screen_text();
    EXPECT_NE(session.screen_text().find("\"lots\""), std::string::npos) << session.screen_text();
    session.send_text("x");  // neither answer
    session.send_text("k");
    ASSERT_TRUE(session.wait_for_text("THE DAMAGED FILE IS KEPT AS")) << session.screen_text();
    ASSERT_TRUE(session.wait_for_text("THE FIRST TABLES START AFRESH.")) << session.screen_text();
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("TOPSC-damaged-", 0) == 0) {
        aside = name;
      }
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.size(), std::string("TOPSC-damaged-2026-01-02-030405.dat").size()) << aside;
    EXPECT_NE(session.screen_text().find(aside), std::string::npos) << session.screen_text();
    EXPECT_EQ(folder.contents(aside), damaged);
    EXPECT_EQ(folder.contents("TOPSC.dat").rfind("E.T.\r\nQLX\r\n10000\r\n", 0), 0u)
        << "the first tables in its place";
    session.send_text(" ");
    ASSERT_TRUE(session.wait_for_text("Do you need instructions(Y/N)?")) << session.screen_text();
  }
  TmuxSession again({std::string(RUN_DIR) + "/zarno"}, options);
  ASSERT_TRUE(again.wait_for_text("Do you need instructions(Y/N)?")) << again.screen_text();
  EXPECT_EQ(again.screen_text().find("DAMAGED"), std::string::npos);
}

}  // namespace
