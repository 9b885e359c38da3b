// Phase 7: the profit-and-loss statement of the finished film, then its entry into every
// high-score table it beats, and the score file rewritten when any of them changed.
#include <string>

#include "console/console.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_tables.h"

namespace game {
namespace {

void print_amount_line(int row, std::string_view label, float amount) {
  console::locate(row, 1);
  console::print_text(label);
  console::print_line(money_text(amount));
}

void show_profit_and_loss(const GameState& game, const FilmResult& result) {
  console::clear_screen();
  console::locate(2, 1);
  const int title_length = static_cast<int>(game.script_title().size());
  console::tab_to(static_cast<int>(console::floor(static_cast<float>(40 - title_length) / 2)));
  console::print_line(game.script_title());
  console::locate(4, 1);
  console::tab_to(8);
  console::print_line("PROFIT & LOSS STATEMENT");
  console::tab_to(8);
  console::print_line("-----------------------");
  print_amount_line(9, "TOTAL COST - $", game.total_cost);
  print_amount_line(12, "TOTAL REVENUE - $", game.total_gross);
  console::locate(17, 1);
  if (result.profit == 0) {
    console::print_line("YOU CAME OUT EVEN!");
  } else {
    console::print_text(result.profit > 0 ? "YOU MADE A PROFIT OF $" : "YOU LOST $");
    console::print_line(with_thousands(group_thousands(result.result_text)));
  }
  press_key_to_continue();
}

}  // namespace

void settle_accounts(GameState& game) {
  const FilmResult result = film_result(game);
  show_profit_and_loss(game, result);

  load_score_file();
  // Every test is against rank 5 as loaded: a value equal to it does not enter.
  const ScoreTables& loaded = score_board().score_tables;
  const float rank5_profit = loaded[1][score_rank_count].value;
  const float rank5_revenue = loaded[2][score_rank_count].value;
  const float rank5_percent = loaded[3][score_rank_count].value;
  const float rank5_loss = loaded[4][score_rank_count].value;

  ScoreRound round;
  if (result.profit > rank5_profit) {
    insert_score(game, round, 1, result.profit);
  }
  if (game.total_gross > rank5_revenue) {
    insert_score(game, round, 2, game.total_gross);
  }
  if (result.percent_returned > rank5_percent) {
    insert_score(game, round, 3, result.percent_returned);
  }
  if (result.loss > rank5_loss) {
    insert_score(game, round, 4, result.loss);
  }
  if (round.scored_this_game) {
    save_score_file();
  }
}

}  // namespace game
