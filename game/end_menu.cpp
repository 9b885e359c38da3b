// Phase 8: the end-of-game menu under a high-score page: play again, view the other page, reset
// the scores, or quit to the outside program "return".
#include "console/console.h"
#include "game/colours.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_tables.h"

namespace game {
namespace {

void draw_menu_screen(GameState& game, const ScoreBoard& board) {
  draw_score_page(game, board.score_tables, game.score_page == -1 ? 2 : 1);
  show_your_score(game);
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
      load_score_file(board);
      game.score_page = 1;
      draw_menu_screen(game, board);
    } else if (key == "V" || key == "v") {
      game.score_page = game.score_page == 1 ? -1 : 1;
      draw_menu_screen(game, board);
    }
  }
}

}  // namespace game
