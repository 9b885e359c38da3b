// Phase 7: the profit-and-loss statement of the finished film, then its entry into every
// high-score table it beats, and the score file rewritten when any of them changed.
#include <optional>
#include <string>

#include "console/console.h"
#include "game/phases.h"
#include "game/score_file.h"
#include "game/score_keeping.h"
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

void settle_accounts(GameState& game, ScoreBoard& board) {
  const FilmResult result = film_result(game);
  show_profit_and_loss(game, result);

  // A file that cannot be read now gives the first tables; the save, if any, says why.
  read_score_file_into(board);
  ScoreRound round;
  for (const ScoreTableLayout& layout : score_table_layouts) {
    // Against rank 5 as loaded (an entry changes only its own table): a value equal to it
    // does not enter.
    const float rank5 = board.score_tables[layout.table][score_rank_count].value;
    const float value = film_value(game, result, layout.table);
    if (value > rank5) {
      insert_score(game, board, round, layout.table, value);
    }
  }
  if (round.scored_this_game) {
    // A result that cannot be saved is shown and played on from, and the run ends with it.
    if (const std::optional<console::Failure> failure = save_score_file(board)) {
      show_result_not_kept(*failure);
      console::fail_at_end(*failure);
    }
  }
}

}  // namespace game
