// Phase 8: the end-of-game menu under a high-score page: play again, view the other page, reset
// the scores, or quit to the outside program "return".
#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_tables.h"

namespace game {
namespace {

// Below the player's score, when the page shows entries of this game that the file lacks.
constexpr const char* not_kept_legend = "* NOT KEPT IN THE SCORE FILE";

void draw_menu_screen(GameState& game, const ScoreBoard& board) {
  const int page = game.score_page == -1 ? 2 : 1;
  draw_score_page(game, board.score_tables, page, board.not_kept);
  show_your_score(game);
  if (page_shows_not_kept(board, page)) {
    console::locate(23, 1);
    console::print_text(not_kept_legend);
  }
  console::locate(24, 1);
  use(colours().end_menu_bar);
  console::print_text("P)LAY AGAIN      V)IEW OTHER PAGE       ");
  console::locate(25, 1);
  console::print_text("R)ESET SCORES    Q)UIT                  ");
  use(colours().score_page);
}

}  // namespace

void end_menu(GameState& game, ScoreBoard& board) {
  draw_menu_screen(game, board);
  for (;;) {
    const std::string key = console::read_key();
    if (key == "P" || key == "p") {
      // Nothing of this game reaches the next one but the score file.
      game = GameState{};
      board = ScoreBoard{};
      return;
    }
    if (key == "Q" || key == "q") {
      console::clear_screen();
      console::start_outside_program("return");
      continue;  // reached only under an armed trap, when "return" could not be started
    }
    if (key == "R" || key == "r") {
      reset_scores_dialogue(board);
      read_score_file_into(board);
      game.score_page = 1;
      draw_menu_screen(game, board);
    } else if (key == "V" || key == "v") {
      game.score_page = game.score_page == 1 ? -1 : 1;
      draw_menu_screen(game, board);
    }
  }
}

}  // namespace game
