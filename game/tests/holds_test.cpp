// The screens drawn without a key wait: each is sent to the display before the files are read
// and stays up for its hold, and keys typed meanwhile are kept for the next prompt.
#include "game/holds.h"

#include <gtest/gtest.h>

#include <string>

#include "console/scripted/scripted_console.h"
#include "console/testing/screen_text.h"
#include "game/casting.h"
#include "game/driver.h"
#include "game/offers.h"
#include "game/phases.h"
#include "game/score_tables.h"
#include "game/tests/ending_test_support.h"
#include "game_test_support.h"

namespace {

using console::RunOutcome;
using console::Screen;
using console::ScriptedConsole;
using game::Hold;
using game::hold_seconds;
using testing_support::shows;

// Counts how many of screen rows 3 to 5 begin with the buying text, giving 0 to 3. Each comparison
// is a bool added as 0 or 1, and rfind with position 0 matches at the start of the row alone.
// EachBuyingRowIsSent uses the result directly as an array index.
int buying_rows(const Screen& frame) {
  int rows = 0;
  for (int row = 3; row <= 5; ++row) {
    rows += frame.row_text(row).rfind("Buying script number", 0) == 0;
  }
  return rows;
}

// The holds are checked against floors rather than exact values, so they can be tuned without
// touching this test, as long as a bought-scripts message still outlasts an accepted choice.
TEST(Holds, MessagesAreHeldLongerThanAcceptedAnswers) {
  EXPECT_GE(hold_seconds(Hold::scripts_bought), 1.0);
  EXPECT_GE(hold_seconds(Hold::casting_call), 1.0);
  EXPECT_GE(hold_seconds(Hold::scores_reset), 1.0);
  EXPECT_GE(hold_seconds(Hold::scores_kept), 1.0);
  EXPECT_GE(hold_seconds(Hold::script_chosen), 0.5);
  EXPECT_GE(hold_seconds(Hold::last_role_cast), 0.5);
  EXPECT_LT(hold_seconds(Hold::script_chosen), hold_seconds(Hold::scripts_bought));
}

TEST(Holds, EachBuyingRowIsSentBeforeItsScriptIsReadAndTheThreeAreHeld) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game;
  ASSERT_EQ(con.run([&] {
                 game::start_new_game(game, 0);
                 console::seed_random(3);
                 console::set_width(40);
                 game::draw_offers(game);
               })
                .kind,
            RunOutcome::Kind::returned);
  // Indexed by the row count of a frame, hence four slots for 0 to 3. A frame showing no buying
  // row marks slot 0, which is not checked. If the three rows were sent together, slots 1 and 2
  // would stay false.
  bool seen[4] = {};
  for (const Screen& frame : con.presented()) {
    seen[buying_rows(frame)] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]) << "a frame with one, two and three rows";
  // This has to stop the test when it fails, because back() on an empty container is undefined.
  ASSERT_FALSE(con.presented().empty());
  EXPECT_EQ(buying_rows(con.presented().back()), 3);
  // The scripted time must equal the one hold exactly, so a second hold, or one per row, would
  // fail here.
  EXPECT_DOUBLE_EQ(con.elapsed_seconds(), hold_seconds(Hold::scripts_bought));
}

TEST(Holds, TheChosenDigitIsHeldAfterTheQuestion) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game;
  con.type("2");
  ASSERT_EQ(con.run([&] {
                 game::start_new_game(game, 0);
                 console::set_width(40);
                 game::offer_scripts(game);
               })
                .kind,
            RunOutcome::Kind::returned);
  ASSERT_FALSE(con.presented().empty());
  // The question takes 36 columns, so the 37th character is the digit that was typed. Looking at
  // the last presented frame proves the digit reached the display and not just the drawing buffer.
  EXPECT_EQ(con.presented().back().row_text(24).substr(0, 37),
            "Which do you want to produce(1 - 3)?2");
  // The phase has two holds that add up: one after the buying rows and one after the answer.
  EXPECT_DOUBLE_EQ(con.elapsed_seconds(),
                   hold_seconds(Hold::scripts_bought) + hold_seconds(Hold::script_chosen));
}

// A game as it stands once a script is chosen: slot 1 is the title, 2 and 3 the description, 4 to
// 6 the roles. Slot 0 is a filler that keeps the numbering from 1. The roles take either sex, so
// the picks 4, 5 and 6 do not hang on who the candidates are.
game::GameState script_for_anyone() {
  game::GameState game;
  game::start_new_game(game, 0);
  game.script_lines = {"", "SPACE WARS", "one", "two", "pilot", "princess", "captain"};
  for (int role = 1; role <= 3; ++role) {
    game.role_traits[role][game::sex_trait] = game::either_sex;
  }
  return game;
}

TEST(Holds, TheCastingCallIsSentBeforeTheFilesAndTheLastCastLineIsHeld) {
  game_test::DataFolder folder;
  ScriptedConsole con;
  game::GameState game = script_for_anyone();
  // Typed while the header is up: the holds keep them for the prompts.
  con.type_ahead("4\r5\r6\r");
  ASSERT_EQ(con.run([&] {
                 console::seed_random(8);
                 console::set_width(40);
                 game::casting_call(game);
               })
                .kind,
            RunOutcome::Kind::returned)
      << con.dump();
  const auto& frames = con.presented();
  // At least two frames are needed for the first and the last to be different screens: the header
  // with its wait notice, then the finished cast.
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(shows(frames.front(), "PLEASE WAIT")) << "the first frame of the phase";
  EXPECT_TRUE(shows(frames.front(), "CASTING CALL"));
  // The candidate table's heading is still absent in the first frame, which shows that the header
  // went out before the list was drawn.
  EXPECT_FALSE(shows(frames.front(), "NAME"));
  EXPECT_EQ(frames.back().row_text(23).rfind("captain:  " + game.star_names[3], 0), 0u)
      << "role 3's line is the last thing shown";
  // A candidate who is cast has the name blanked in the list, so empty slots 4, 5 and 6 show that
  // the three early answers were used, none lost during the opening hold.
  EXPECT_TRUE(game.candidate_names[4].empty() && game.candidate_names[5].empty() &&
              game.candidate_names[6].empty())
      << "the keys typed ahead cast the three roles";
  EXPECT_DOUBLE_EQ(con.elapsed_seconds(),
                   hold_seconds(Hold::casting_call) + hold_seconds(Hold::last_role_cast));
}

TEST(Holds, BothAnswersOfTheResetDialogueAreHeld) {
  const struct {
    const char* key;
    const char* message;
    Hold hold;
  } cases[] = {{"y", "KISS THE OLD SCORES GOODBYE.....", Hold::scores_reset},
               {"n", "THE OLD SCORES ARE STILL INTACT.", Hold::scores_kept}};
  for (const auto& c : cases) {
    // Folder, console and board are made anew for each answer, so the reset done by "y" cannot
    // affect the "n" case, and the elapsed time starts again from zero.
    ending_tests::ScratchFolder folder;
    ScriptedConsole con;
    con.type(c.key);
    game::ScoreBoard board;
    ASSERT_EQ(con.run([&] {
                   console::set_width(40);
                   game::reset_scores_dialogue(board);
                 })
                  .kind,
              RunOutcome::Kind::returned);
    ASSERT_FALSE(con.presented().empty());
    EXPECT_EQ(con.presented().back().row_text(14).rfind(c.message, 0), 0u) << c.key;
    EXPECT_DOUBLE_EQ(con.elapsed_seconds(), hold_seconds(c.hold)) << c.key;
  }
}

}  // namespace
